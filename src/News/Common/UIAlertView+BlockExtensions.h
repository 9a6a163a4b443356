#pragma once

#include "UI/AlertView.h"

#include <QString>
#include <QStringList>

// Alerts that report the tapped button to a function.
namespace Alert {
// A new alert, not yet shown (call show(); it deletes itself once answered). The cancel button, when
// a title is given, has index 0; the other titles follow in order. The completion hears the index of
// the tapped button; it may be empty.
AlertView *initWithTitle(const QString &title, const QString &message, AlertView::Completion completionBlock,
                         const QString &cancelButtonTitle, const QStringList &otherButtonTitles = {});
// Shows the message under the title "提示" with the single button "确定"; nothing is reported back.
void showMessage(const QString &message);
} // namespace Alert
