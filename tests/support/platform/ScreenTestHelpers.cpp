/*
 * Reads HUD texts, alert messages and the count of requests in flight from the client's own
 * singletons, and flushes deferred deletes or dismisses alerts.
 */
#include "ScreenTestHelpers.h"

#include "Network/NetworkActivityIndicator.h"
#include "UI/AlertView.h"
#include "UI/ProgressHUD.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

void ScreenTestHelpers::flushDeletes()
{
    // Sends only DeferredDelete events, for every object; other posted events stay queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList ScreenTestHelpers::hudTexts(QWidget *view)
{
    QStringList texts;
    for (ProgressHUD *hud : view->findChildren<ProgressHUD *>())
        if (!hud->text().isEmpty())
            texts << hud->text();
    return texts;
}

int ScreenTestHelpers::inFlight()
{
    return NetworkActivityIndicator::instance().count();
}

QStringList ScreenTestHelpers::alertTexts()
{
    QStringList texts;
    for (AlertView *alert : AlertView::visibleAlerts() + AlertView::queuedAlerts())
        texts << alert->message();
    return texts;
}

void ScreenTestHelpers::dismissAlerts()
{
    // Alerts only go once flushDeletes or the event loop runs.
    for (AlertView *alert : AlertView::visibleAlerts() + AlertView::queuedAlerts())
        alert->deleteLater();
}
