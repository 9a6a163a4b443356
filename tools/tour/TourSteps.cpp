#include "TourContext.h"
#include "TourStep.h"

#include "Common/QXTabBarViewController.h"
#include "Common/QXUser.h"

#include "Foundation/Scheduler.h"
#include "Services/FakePushClient.h"
#include "UI/AlertView.h"

namespace {
TourStep tab(const QString &name, int index)
{
    return {name, [index](TourContext &tour) { tour.tabs.setSelectedIndex(index); }};
}

QVariantMap newsPayload()
{
    return {{"NotificationType", "news"},
            {"aps", QVariantMap{{"alert", "《英雄联盟》全新版本今日上线，快来看看有哪些变化！"}}},
            {"aid", "1024"},
            {"type", "news"},
            {"title", "全新版本今日上线"}};
}

void tapAlertButton(int index)
{
    const QList<AlertView *> alerts = AlertView::visibleAlerts();
    if (!alerts.isEmpty())
        alerts.last()->tapButton(index);
}
} // namespace

QList<TourStep> tourSteps()
{
    return {
        tab("tabs-news", 0),
        tab("tabs-gallery", 1),
        tab("tabs-shop", 2),
        tab("tabs-more", 3),
        {"tabs-mine",
         [](TourContext &tour) {
             // New order and task messages give the last tab its badge.
             QXUser::sharedInstance()->setNewOrderMessageCount(2);
             QXUser::sharedInstance()->setNewTaskMessageCount(3);
             tour.tabs.setSelectedIndex(4);
         }},
        {"push-news-alert",
         [](TourContext &tour) {
             tour.tabs.setSelectedIndex(0);
             tour.push.receive(newsPayload());
         }},
        {"push-news-screen", [](TourContext &) { tapAlertButton(1); }},
    };
}
