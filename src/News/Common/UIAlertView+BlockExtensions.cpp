/*
 * Builds alerts: one handed back unshown for the caller, one shown at once with a fixed title and
 * button.
 */
#include "UIAlertView+BlockExtensions.h"

AlertView *Alert::initWithTitle(const QString &title, const QString &message,
                                AlertView::Completion completionBlock, const QString &cancelButtonTitle,
                                const QStringList &otherButtonTitles)
{
    return new AlertView(title, message, std::move(completionBlock), cancelButtonTitle, otherButtonTitles);
}

void Alert::showMessage(const QString &message)
{
    // Empty completion, so the tap is not reported.
    auto *alert = new AlertView(QStringLiteral("提示"), message, {}, QStringLiteral("确定"));
    alert->show();
}
