#include "GalleryTourSteps.h"
#include "TourContext.h"
#include "TourStep.h"

#include "AppDelegate.h"
#include "Articles/CommentCell.h"
#include "Articles/NewsCommentViewController.h"
#include "Articles/NewsDetailViewController.h"
#include "Articles/PopInputView.h"
#include "Common/JVPlaceholderTextView.h"
#include "Common/JVPopWindow.h"
#include "Common/LOLWindow.h"
#include "Common/QXCommon.h"
#include "Common/QXNavigationController.h"
#include "Common/QXTabBarViewController.h"
#include "Common/QXUser.h"
#include "Common/QXWebViewController.h"
#include "UserService.h"

#include "Common/EWPullToRefreshView.h"
#include "Common/HTTPTableViewController.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "DemoNewsListViewController.h"
#include "KitShowcaseViewController.h"
#include "Portal.h"
#include "Wait.h"

#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Services/FakePushClient.h"
#include "UI/ActionSheet.h"
#include "UI/AlertView.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "UI/TableView.h"
#include "UI/WebView.h"
#include "UI/Window.h"

#include <QPointer>

namespace {
TourStep tab(const QString &name, int index)
{
    return {name, [index](TourContext &tour) { tour.tabs.setSelectedIndex(index); }};
}

QVariantMap newsPayload()
{
    return {{"NotificationType", "news"},
            {"aps", QVariantMap{{"alert", "《英雄联盟》全新版本今日上线，快来看看有哪些变化！"}}},
            {"aid", "1001"},
            {"type", "news"},
            {"url", Settings::host(Settings::Host::Web) + QStringLiteral("/news/1001.html")},
            {"title", "全新版本今日上线"}};
}

QPointer<DemoNewsListViewController> &demoList()
{
    static QPointer<DemoNewsListViewController> list;
    return list;
}

// A pull of the list's content by the given distance, still held (no release).
void pullDown(TableView *table, qreal distance)
{
    const QPointF start(table->width() / 2.0, 100);
    qint64 t = 0;
    table->beginDrag(start, t);
    for (qreal d = 10; d <= distance; d += 10)
        table->dragTo(start + QPointF(0, d), t += 16);
}

QPointer<NewsCommentViewController> &commentScreen()
{
    static QPointer<NewsCommentViewController> screen;
    return screen;
}

PopInputView *commentInput()
{
    for (PopInputView *popup : JVPopWindow::sharedWindow()->findChildren<PopInputView *>())
        if (popup->isShown())
            return popup;
    return nullptr;
}

// Pushes the interface kit's showcase and waits (in real time) for its pictures from the portal.
QPointer<KitShowcaseViewController> &shownKit()
{
    static QPointer<KitShowcaseViewController> kit;
    return kit;
}

void showKit(TourContext &tour, KitShowcaseViewController::Content content)
{
    if (auto *presented = tour.tabs.presentedViewController())
        presented->dismissViewControllerAnimated(false, nullptr);
    auto *nav = qobject_cast<NavigationController *>(tour.tabs.selectedViewController());
    if (!nav)
        return;
    auto *kit = new KitShowcaseViewController(content, tour.portal.baseUrl(Portal::Service::Cache));
    nav->pushViewController(kit, false);
    shownKit() = kit;
    tour.clock.flush();
    QPointer<KitShowcaseViewController> guard(kit);
    waitFor([guard] { return !guard || guard->picturesSettled(); }, 8000);
    tour.clock.advance(400); // the pictures fade in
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
        {"push-news-screen",
         [](TourContext &tour) {
             // The item carries a web link: it opens in the web page screen.
             tapAlertButton(1);
             tour.clock.advance(500);
             waitFor([&tour] {
                 auto *nav = qobject_cast<QXNavigationController *>(tour.tabs.presentedViewController());
                 auto *page = nav ? qobject_cast<QXWebViewController *>(nav->topViewController()) : nullptr;
                 return page && page->webView() && !page->webView()->isLoading();
             });
         }},
        {"list-loaded",
         [](TourContext &tour) {
             // Closes the pushed item screen, then opens a plain list over the headline channel.
             if (auto *presented = tour.tabs.presentedViewController())
                 presented->dismissViewControllerAnimated(false, nullptr);
             auto *nav = qobject_cast<NavigationController *>(tour.tabs.selectedViewController());
             auto *list = new DemoNewsListViewController(1);
             list->setTitle(QStringLiteral("头条"));
             demoList() = list;
             nav->pushViewController(list, false);
             PullToRefresh::triggerPullToRefresh(list->tableView());
             tour.clock.advance(300);
             waitFor([list] { return !list->list().isEmpty(); });
         }},
        {"list-pulled",
         [](TourContext &tour) {
             tour.clock.advance(1000); // the header has scrolled back after the refresh
             pullDown(demoList()->tableView(), 120);
         }},
        {"list-loading",
         [](TourContext &tour) {
             // A slow service keeps the list loading while the picture is taken. The portal holds the
             // answer for 3 s of virtual time (see main.cpp), released by the next step.
             tour.portal.setFailure(QStringLiteral("/app/"), Portal::Failure::delay(3000));
             const qsizetype received = tour.portal.requests().size();
             auto *table = demoList()->tableView();
             table->endDrag(QPointF(table->width() / 2.0, 220), 2000);
             tour.clock.advance(HTTPTableViewController::kPullDelayMs); // the refresh's request goes out
             waitFor([&tour, received] { return tour.portal.requests().size() > received; });
         },
         400},
        {"list-error-hud",
         [](TourContext &tour) {
             // The list answer holds no rows: the list keeps its rows and says "数据错误".
             auto *list = demoList().data();
             tour.clock.advance(3000); // the slow answer of the step before goes out
             waitFor([list] { return PullToRefresh::pullToRefreshView(list->tableView())->state() == 0; });
             tour.clock.advance(1000);
             tour.portal.setFailure(QStringLiteral("/app/"),
                                    Portal::Failure::custom(R"({"data":{"list":{"broken":true}}})"));
             PullToRefresh::triggerPullToRefresh(list->tableView());
             tour.clock.advance(300);
             waitFor([list] { return PullToRefresh::pullToRefreshView(list->tableView())->state() == 0; });
         },
         300},
        {"kit-cells", [](TourContext &tour) { showKit(tour, KitShowcaseViewController::Content::Cells); }},
        {"kit-cells-more",
         [](TourContext &tour) {
             auto *kit = shownKit().data();
             if (!kit)
                 return;
             kit->scrollToEnd();
             tour.clock.flush();
             waitFor([kit] { return kit->picturesSettled(); }, 8000);
             tour.clock.advance(400);
         }},
        {"kit-strips", [](TourContext &tour) { showKit(tour, KitShowcaseViewController::Content::Strips); },
         500},
        {"article",
         [](TourContext &tour) {
             // The headline article: its page, the comment count in the bar, the comment bar below.
             tour.portal.clearFailures();
             auto *nav = qobject_cast<NavigationController *>(tour.tabs.selectedViewController());
             auto *page = new NewsDetailViewController;
             page->bindData({{"aid", "1001"}, {"type", "news"}});
             nav->pushViewController(page, false);
             const QPointer<NewsDetailViewController> shown = page;
             waitFor([shown] { return !shown || (shown->hasNewsData() && shown->replyNumberButton()); });
             tour.clock.advance(NewsDetailViewController::kCountRestyleMs);
             waitFor([shown] { return !shown || !shown->newsWebView()->isLoading(); }, 8000);
         },
         1500},
        {"comments",
         [](TourContext &tour) {
             // The comments of the headline article over the list: hot ones above the newest.
             tour.portal.clearFailures();
             auto *nav = qobject_cast<NavigationController *>(tour.tabs.selectedViewController());
             auto *screen = new NewsCommentViewController;
             screen->bindData({{"aid", "1001"}, {"title", "季后赛第四局"}});
             commentScreen() = screen;
             nav->pushViewController(screen, false);
             waitFor([screen] { return !screen->data().isEmpty() && !screen->hotData().isEmpty(); });
         }},
        {"comments-sheet",
         [](TourContext &tour) {
             // A tap on a comment offers to like it or to reply to it.
             for (TableViewCell *cell : commentScreen()->tableView()->visibleCells()) {
                 if (auto *comment = qobject_cast<CommentCell *>(cell)) {
                     comment->tapHandler()(comment->data().value("id"), 0);
                     break;
                 }
             }
             tour.clock.advance(100);
         }},
        {"comments-input",
         [](TourContext &tour) {
             // "回复" opens the input card.
             const QList<ActionSheet *> sheets = ActionSheet::visibleSheets();
             if (!sheets.isEmpty())
                 sheets.last()->tapButton(2);
             tour.clock.advance(400);
             if (PopInputView *popup = commentInput())
                 popup->contentTextView()->insertPlainText(QStringLiteral("说得对，这波绕后时机完美"));
         }},
        {"comments-posted",
         [](TourContext &) {
             // Sent: "发表成功", the list refreshed, and the card gone 1.5 s later.
             if (PopInputView *popup = commentInput())
                 popup->sendButton()->click();
             const QString newest = commentScreen()->data().value(0).toMap().value("body").toString();
             waitFor([newest] {
                 return commentScreen()->data().value(0).toMap().value("body").toString() != newest;
             });
         },
         1600},
        {"sign-in-reward",
         [](TourContext &tour) {
             // A sign-in refreshes the points and, 1 s later, checks in: the reward card comes up.
             // The portal takes one check-in a day per user: each width signs in a user of its own.
             tour.portal.clearFailures();
             QXUser::loginWithData({{"username", UserService::SampleUserName},
                                    {"token", "tour-token"},
                                    {"litpic", ""},
                                    {"userid", UserService::SampleUserId + tour.width}});
             tour.clock.advance(1000);
             waitFor([] { return !LOLWindow::sharedWindow()->findChildren<QWidget *>().isEmpty(); });
         }},
        {"welcome-guide",
         [](TourContext &tour) {
             LOLWindow::sharedWindow()->hide();
             tour.clock.advance(400);
             QXCommon::showWelcomeViewToView(tour.app.window());
         }},
        galleryFirstPictureStep(),
        galleryLastPictureStep(),
        galleryRelatedStep(),
        galleryViewerStep(),
        gallerySaveGridStep(),
    };
}
