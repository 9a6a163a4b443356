/*
 * Builds the ordered list of tour steps that walk the client through its screens for screenshots.
 * Each step's lambda works on the shared TourContext (app, tabs, virtual clock, portal, fake push,
 * width) and leaves the client where the next step expects it. Timers inside the client are driven
 * by advancing the virtual clock. Network answers and image loading are awaited with waitFor
 * polls. The helpers in the anonymous namespace find the screens later steps need, dismiss
 * whatever is presented, send pointer events and tap alerts. A few screens are handed from step to
 * step through function-local static QPointers, which become null when the screen is deleted.
 */
#include "AppListTourStep.h"
#include "GalleryTourSteps.h"
#include "OfferWallTourSteps.h"
#include "TourContext.h"
#include "TourStep.h"

#include "Account/ExchangeDetailVC.h"
#include "Account/ExchangeHistoryViewController.h"
#include "Account/ExchangeViewController.h"
#include "Account/LoginViewController.h"
#include "Account/MoreIndexViewController.h"
#include "Account/ShopViewController.h"
#include "AppDelegate.h"
#include "Articles/ColumnDetailTableViewController.h"
#include "Articles/ColumnListTableViewController.h"
#include "Articles/CommentCell.h"
#include "Articles/NewsCommentViewController.h"
#include "Articles/NewsDetailViewController.h"
#include "Articles/NewsIndexViewController.h"
#include "Articles/NewsKeywordsViewController.h"
#include "Articles/NewsListViewController.h"
#include "Articles/NewsSearchViewController.h"
#include "Articles/PopInputView.h"
#include "Articles/SpecialTableViewController.h"
#include "Articles/TagsEditView.h"
#include "Common/JVPlaceholderTextView.h"
#include "Common/JVPopWindow.h"
#include "Common/LOLWindow.h"
#include "Common/LaunchImageManager.h"
#include "Common/QXCommon.h"
#include "Common/QXNavigationController.h"
#include "Common/QXTabBarViewController.h"
#include "Common/QXUser.h"
#include "Common/QXWebViewController.h"
#include "Common/WelcomeView.h"
#include "Gallery/CosDetailViewController.h"
#include "Gallery/CosIndexViewController.h"
#include "Gallery/CosListViewController.h"
#include "Gallery/PhotoCollectionBottomView.h"
#include "Gallery/PhotoCollectionCell.h"
#include "Gallery/PhotoCollectionVC.h"
#include "Gallery/UploadImageManager.h"
#include "Gallery/UploadProgressView.h"
#include "Gallery/VideoViewController.h"
#include "UserService.h"

#include "Common/EWPullToRefreshView.h"
#include "Common/HTTPTableViewController.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "DemoNewsListViewController.h"
#include "KitShowcaseViewController.h"
#include "Portal.h"
#include "Wait.h"

#include "Foundation/DataFolder.h"
#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Services/FakePushClient.h"
#include "Services/FolderPhotoLibrary.h"
#include "Services/Services.h"
#include "UI/ActionSheet.h"
#include "UI/AlertView.h"
#include "UI/Button.h"
#include "UI/CollectionView.h"
#include "UI/FirstPaint.h"
#include "UI/ImageView.h"
#include "UI/NavigationController.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/WebView.h"
#include "UI/Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>

namespace {
// A step that only selects the tab at `index`. The aggregate initialiser leaves settleMs at its
// default of 1000.
TourStep tab(const QString &name, int index)
{
    return {name, [index](TourContext &tour) { tour.tabs.setSelectedIndex(index); }};
}

// A push payload for article 1001, with its alert text and a link to that article's page on the
// web host. push-news-alert delivers it through the fake push client.
QVariantMap newsPayload()
{
    return {{"NotificationType", "news"},
            {"aps", QVariantMap{{"alert", "《英雄联盟》全新版本今日上线，快来看看有哪些变化！"}}},
            {"aid", "1001"},
            {"type", "news"},
            {"url", Settings::host(Settings::Host::Web) + QStringLiteral("/news/1001.html")},
            {"title", "全新版本今日上线"}};
}

// Keeps the list pushed by list-loaded so that list-pulled, list-loading and list-error-hud can
// keep working on the same table.
QPointer<DemoNewsListViewController> &demoList()
{
    static QPointer<DemoNewsListViewController> list;
    return list;
}

// A pull of the list's content by the given distance, still held (no release).
void pullDown(TableView *table, qreal distance)
{
    // The drag starts at the horizontal middle, 100 px from the top of the table.
    const QPointF start(table->width() / 2.0, 100);
    qint64 t = 0;
    // Each move goes 10 px further down, 16 ms after the previous one. For a distance of 120 that
    // is 12 moves, the last at 120 px and t = 192.
    table->beginDrag(start, t);
    for (qreal d = 10; d <= distance; d += 10)
        table->dragTo(start + QPointF(0, d), t += 16);
}

// The shop of the 商城 tab.
ShopViewController *shopScreen(TourContext &tour)
{
    // Tab index 2 is the shop tab. value(2) gives null when there are fewer tabs, and the cast
    // then gives null too.
    const QList<ViewController *> tabs = tour.tabs.viewControllers();
    auto *navigation = qobject_cast<NavigationController *>(tabs.value(2));
    // Takes the root of the shop stack rather than its top, so it still finds the shop after
    // exchange screens have been pushed over it.
    return navigation && !navigation->viewControllers().isEmpty()
               ? qobject_cast<ShopViewController *>(navigation->viewControllers().first())
               : nullptr;
}

QPointer<NewsCommentViewController> &commentScreen()
{
    // Keeps the comment screen pushed by the comments step for the sheet, input and posted steps
    // that follow it.
    static QPointer<NewsCommentViewController> screen;
    return screen;
}

PopInputView *commentInput()
{
    // Returns the first shown input card among the shared pop window's children, or null when none
    // is shown.
    for (PopInputView *popup : JVPopWindow::sharedWindow()->findChildren<PopInputView *>())
        if (popup->isShown())
            return popup;
    return nullptr;
}

// Pushes the interface kit's showcase and waits (in real time) for its pictures from the portal.
QPointer<KitShowcaseViewController> &shownKit()
{
    // Keeps the kit most recently pushed by showKit, so kit-cells-more can scroll that same kit.
    static QPointer<KitShowcaseViewController> kit;
    return kit;
}

void showKit(TourContext &tour, KitShowcaseViewController::Content content)
{
    // Dismisses anything presented first, so the pushed kit lands on the visible tab.
    if (auto *presented = tour.tabs.presentedViewController())
        presented->dismissViewControllerAnimated(false, nullptr);
    auto *nav = qobject_cast<NavigationController *>(tour.tabs.selectedViewController());
    if (!nav)
        return;
    // The kit loads its pictures from the portal's cache service.
    auto *kit = new KitShowcaseViewController(content, tour.portal.baseUrl(Portal::Service::Cache));
    nav->pushViewController(kit, false);
    shownKit() = kit;
    // The clock is flushed before the real-time wait begins.
    tour.clock.flush();
    // The wait holds a guard rather than the raw pointer, so it ends if the kit is deleted during
    // the wait.
    QPointer<KitShowcaseViewController> guard(kit);
    waitFor([guard] { return !guard || guard->picturesSettled(); }, 8000);
    tour.clock.advance(400); // the pictures fade in
}

// The news tab's navigation controller with nothing presented and no welcome guide over it.
NavigationController *newsNavigation(TourContext &tour)
{
    // Deletes any welcome guides at once, rather than through their done button as
    // closeWelcomeGuides does.
    qDeleteAll(tour.app.window()->findChildren<WelcomeView *>());
    if (auto *presented = tour.tabs.presentedViewController())
        presented->dismissViewControllerAnimated(false, nullptr);
    // Clears failures set by earlier steps, so the screen pushed next gets the portal's normal
    // answers.
    tour.portal.clearFailures();
    tour.tabs.setSelectedIndex(0);
    return qobject_cast<NavigationController *>(tour.tabs.selectedViewController());
}

// The top screen of the selected tab's stack, or null if either cast fails. Follow-up steps use it
// to find the screen an earlier step pushed.
template <typename Screen> Screen *topScreen(TourContext &tour)
{
    auto *nav = qobject_cast<NavigationController *>(tour.tabs.selectedViewController());
    return nav ? qobject_cast<Screen *>(nav->topViewController()) : nullptr;
}

// The root screen of a tab, shown: nothing presented over the tabs, the tab's stack back at its root.
template <class Screen> Screen *tabScreen(TourContext &tour, int index)
{
    if (auto *presented = tour.tabs.presentedViewController())
        presented->dismissViewControllerAnimated(false, nullptr);
    tour.tabs.setSelectedIndex(index);
    auto *navigation = qobject_cast<NavigationController *>(tour.tabs.selectedViewController());
    // Pops without animation, so the root is already on top when the step returns.
    if (navigation)
        navigation->popToRootViewControllerAnimated(false);
    // value(0) gives null for an empty stack.
    return navigation ? qobject_cast<Screen *>(navigation->viewControllers().value(0)) : nullptr;
}

// The top screen of what is presented over the tabs, when it is a Screen.
template <class Screen> Screen *presentedTop(TourContext &tour)
{
    // Used for the login screen, which is presented inside a navigation controller over the tabs.
    auto *navigation = qobject_cast<NavigationController *>(tour.tabs.presentedViewController());
    return navigation ? qobject_cast<Screen *>(navigation->topViewController()) : nullptr;
}

void closeWelcomeGuides(TourContext &tour)
{
    // Closes each guide through its done button, then gives its close 50 ms of virtual time.
    for (WelcomeView *guide : tour.app.window()->findChildren<WelcomeView *>())
        guide->onDoneButtonPressed();
    tour.clock.advance(50);
}

// A left-button pointer event on the widget, at a point of the window given in the window's
// coordinates (so a widget that moves under the pointer gets the point where it is now).
void sendPointer(QWidget *target, QEvent::Type type, const QPoint &inWindow)
{
    // Following Qt's mouse-event fields, press and release name LeftButton as the changing button,
    // while a move names none. The left button counts as held for press and move but not after
    // release.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // The point is mapped into the target at send time, so a widget that has moved gets the
    // pointer's current position.
    const QPoint at = target->mapFrom(target->window(), inWindow);
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, Qt::NoModifier);
    // sendEvent delivers the event synchronously, before the step's next clock advance.
    QCoreApplication::sendEvent(target, &event);
}

void tapAlertButton(int index)
{
    // The last visible alert is treated as the top one. With no alert shown, nothing is tapped.
    const QList<AlertView *> alerts = AlertView::visibleAlerts();
    if (!alerts.isEmpty())
        alerts.last()->tapButton(index);
}
} // namespace

QList<TourStep> tourSteps()
{
    // Order matters: each step starts from the screens and login state the one before it left.
    return {
        tab("tabs-news", 0),
        {"news-index",
         [](TourContext &tour) {
             // The news tab once loaded: the channel strip, the first channel's banner and rows.
             tour.tabs.setSelectedIndex(0);
             auto *nav = qobject_cast<NavigationController *>(tour.tabs.selectedViewController());
             // The guard makes the waits below end if the index screen is deleted while they poll.
             const QPointer<NewsIndexViewController> index =
                 nav ? qobject_cast<NewsIndexViewController *>(nav->viewControllers().value(0)) : nullptr;
             // The first channel's list screen, or null until the index has created it.
             const auto firstPage = [index] {
                 return index ? qobject_cast<NewsListViewController *>(
                                    index->newsListViewControllerArray().value(0))
                              : nullptr;
             };
             // Waits in real time for the first page to exist, then lets the refresh delay run on
             // the virtual clock.
             waitFor([index, firstPage] { return !index || firstPage(); });
             tour.clock.advance(HTTPTableViewController::kPullDelayMs); // the first refresh goes out
             // Waits for the first page's rows, then (below) for every visible picture of the
             // index to finish loading.
             waitFor([firstPage] { return !firstPage() || !firstPage()->list().isEmpty(); });
             // This wait is given 8000, as are the other picture waits in this file.
             waitFor(
                 [index] {
                     if (!index)
                         return true;
                     for (const ImageView *image : index->view()->findChildren<ImageView *>())
                         if (image->isVisible() && image->isLoadingImage())
                             return false;
                     return true;
                 },
                 8000);
         }},
        tab("tabs-gallery", 1),
        tab("tabs-shop", 2),
        tab("tabs-more", 3),
        {"tabs-mine",
         [](TourContext &tour) {
             // Signed out: the tab and its rows show no message badges (see mine-signed-in).
             tour.tabs.setSelectedIndex(4);
         }},
        {"push-news-alert",
         [](TourContext &tour) {
             // The news tab is selected before the push arrives. The alert it brings is the one
             // push-news-screen taps.
             tour.tabs.setSelectedIndex(0);
             tour.push.receive(newsPayload());
         }},
        {"push-news-screen",
         [](TourContext &tour) {
             // The item carries a web link: it opens in the web page screen.
             tapAlertButton(1);
             // After alert button 1 is tapped, this waits for a presented QXNavigationController
             // topped by a web page whose web view has stopped loading.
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
             // Pushes onto the news tab's stack. push-news-alert selected that tab, and nothing
             // has changed the selection since.
             auto *nav = qobject_cast<NavigationController *>(tour.tabs.selectedViewController());
             auto *list = new DemoNewsListViewController(1);
             list->setTitle(QStringLiteral("头条"));
             // Kept for the three list steps that follow.
             demoList() = list;
             nav->pushViewController(list, false);
             // The pull-to-refresh is triggered in code. The 300 ms advance lets it start, then
             // the wait holds until rows arrive.
             PullToRefresh::triggerPullToRefresh(list->tableView());
             tour.clock.advance(300);
             waitFor([list] { return !list->list().isEmpty(); });
         }},
        {"list-pulled",
         [](TourContext &tour) {
             // Continued from the previous line: the pull below is then held at 120 px without
             // release, so the picture shows the header mid-pull.
             tour.clock.advance(1000); // the header has scrolled back after the refresh
             pullDown(demoList()->tableView(), 120);
         }},
        {"list-loading",
         [](TourContext &tour) {
             // A slow service keeps the list loading while the picture is taken. The portal holds the
             // answer for 3 s of virtual time (see main.cpp), released by the next step.
             tour.portal.setFailure(QStringLiteral("/app/"), Portal::Failure::delay(3000));
             // The request count is taken before the release, so the wait below can tell when the
             // refresh's request has reached the portal.
             const qsizetype received = tour.portal.requests().size();
             auto *table = demoList()->tableView();
             // Releases at y = 220, which is the pull's start of 100 plus the 120 px held by
             // list-pulled, with time 2000.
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
             // Waits for the refresh view's state to return to 0 after the delayed answer. A
             // further second then passes before the broken answer is set.
             waitFor([list] { return PullToRefresh::pullToRefreshView(list->tableView())->state() == 0; });
             tour.clock.advance(1000);
             // The list key holds an object with no rows. The second refresh below gets this
             // answer, and the step's settle of 300 catches the HUD while it is still up.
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
             // The kit may be gone, so the step then does nothing. Otherwise it scrolls to the
             // end, then waits for the newly shown pictures and their 400 ms fade, as showKit
             // does.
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
        {"kit-check-in-card",
         [](TourContext &) {
             // The check-in invitation card, which no screen of the client shows, over the kit.
             auto *card = Storyboard::instantiate("Main", "QianDaoAlertView");
             // The storyboard may not give the card, and the step then adds nothing.
             if (!card)
                 return;
             card->bindData({{"title", QStringLiteral("每日签到可领积分\n积分可兑换QB和游戏礼包")}});
             // The card goes into the shared LOL window. The article step looks there for its
             // cancel button.
             LOLWindow::sharedWindow()->showCard(card);
         },
         500},
        {"article",
         [](TourContext &tour) {
             // The check-in card goes by its cancel button.
             for (Button *button : LOLWindow::sharedWindow()->findChildren<Button *>()) {
                 // Clicks every button titled 取消 in that window. The next advance covers the
                 // overlay fade plus 50 ms.
                 if (button->title() == QStringLiteral("取消"))
                     button->click();
             }
             tour.clock.advance(OverlayWindow::kFadeMs + 50);
             // The headline article: its page, the comment count in the bar, the comment bar below.
             tour.portal.clearFailures();
             auto *nav = qobject_cast<NavigationController *>(tour.tabs.selectedViewController());
             auto *page = new NewsDetailViewController;
             // Article 1001 is the same item the push payload named.
             page->bindData({{"aid", "1001"}, {"type", "news"}});
             nav->pushViewController(page, false);
             const QPointer<NewsDetailViewController> shown = page;
             // Waits for both the article data and the reply count button. It then lets the count
             // restyle delay pass and waits for the article's web view to finish loading.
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
             // Waits until both the newest and the hot comment lists have rows.
             waitFor([screen] { return !screen->data().isEmpty() && !screen->hotData().isEmpty(); });
         }},
        {"comments-sheet",
         [](TourContext &tour) {
             // A tap on a comment offers to like it or to reply to it.
             for (TableViewCell *cell : commentScreen()->tableView()->visibleCells()) {
                 // Calls the first visible comment cell's tap handler directly, with that
                 // comment's id and 0, instead of sending a tap.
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
             // Button 2 of the top action sheet, if a sheet is shown. The 400 ms advance lets the
             // input card come up before text is typed into it.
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
             // Remembers the body of the current first comment. The wait ends once the first
             // comment differs, meaning the list has refreshed. The settle of 1600 is longer than
             // the card's 1.5 s.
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
             // The user id is offset by the screen width, so each width signs in its own user: the
             // sample id plus 320, 375 or 414.
             QXUser::loginWithData({{"username", UserService::SampleUserName},
                                    {"token", "tour-token"},
                                    {"litpic", ""},
                                    {"userid", UserService::SampleUserId + tour.width}});
             tour.clock.advance(1000);
             // Waits until the LOL window has any child widget. The step's own comment names that
             // card as the check-in reward card.
             waitFor([] { return !LOLWindow::sharedWindow()->findChildren<QWidget *>().isEmpty(); });
         }},
        {"welcome-guide",
         [](TourContext &tour) {
             // Hides the LOL window with the reward card in it, then shows the welcome guide over
             // the app window.
             LOLWindow::sharedWindow()->hide();
             tour.clock.advance(400);
             QXCommon::showWelcomeViewToView(tour.app.window());
         }},
        {"cosplay-index",
         [](TourContext &tour) {
             // The 图集 tab: the two sections as tabs over the first section's albums.
             for (WelcomeView *guide : tour.app.window()->findChildren<WelcomeView *>())
                 guide->deleteLater();
             // The guide from welcome-guide is deleted later, the portal is cleared, and the
             // gallery tab is selected.
             tour.portal.clearFailures();
             tour.tabs.setSelectedIndex(1);
             auto *nav = qobject_cast<NavigationController *>(tour.tabs.selectedViewController());
             auto *index =
                 nav ? qobject_cast<CosIndexViewController *>(nav->viewControllers().value(0)) : nullptr;
             if (!index)
                 return;
             // Waits for the sections to be created, then takes the first one. Its list may still
             // be empty, so a second wait follows the one-second advance.
             waitFor([index] { return !index->cosListViewControllerArray().isEmpty(); });
             auto *list = qobject_cast<CosListViewController *>(index->cosListViewControllerArray().first());
             tour.clock.advance(1000);
             waitFor([list] { return !list || !list->list().isEmpty(); });
             tour.clock.advance(1000);
         },
         1500},
        {"cosplay-album",
         [](TourContext &tour) {
             // An album with its card over the first picture and its bottom bar.
             auto *nav = qobject_cast<NavigationController *>(tour.tabs.selectedViewController());
             if (!nav)
                 return;
             auto *album = new CosDetailViewController;
             album->bindData({{"aid", "3001"}, {"typechild", "cos"}});
             // The bottom bar is hidden for the pushed album. The wait needs the album data and a
             // like count of at least 0.
             album->setHidesBottomBarWhenPushed(true);
             nav->pushViewController(album, false);
             const QPointer<CosDetailViewController> shown = album;
             waitFor([shown] { return !shown || (shown->hasNewsData() && shown->likeCount() >= 0); });
             // The pictures on screen come in before the picture is taken.
             tour.clock.advance(100);
             waitFor(
                 [shown] {
                     if (!shown)
                         return true;
                     for (const ImageView *image : shown->view()->findChildren<ImageView *>())
                         if (image->isVisible() && image->isLoadingImage())
                             return false;
                     return true;
                 },
                 8000);
             // A final second after the visible pictures have loaded. The step's settle then adds
             // another 1500.
             tour.clock.advance(1000);
         },
         1500},
        {"video-strip",
         [](TourContext &tour) {
             // A video with three episodes and four recommendations: the strip over the episodes.
             tour.tabs.setSelectedIndex(0);
             auto *nav = qobject_cast<NavigationController *>(tour.tabs.selectedViewController());
             if (!nav)
                 return;
             auto *page = new VideoViewController;
             page->bindData({{"aid", "4001"}});
             page->setHidesBottomBarWhenPushed(true);
             nav->pushViewController(page, false);
             const QPointer<VideoViewController> shown = page;
             waitFor([shown] { return !shown || (shown->hasNewsData() && shown->replyNumberButton()); });
             tour.clock.advance(VideoViewController::kCountRestyleMs);
             // Continued from the previous line: it then waits, like the article step, for the
             // reply count button, the restyle delay and the web view.
             waitFor([shown] { return !shown || !shown->newsWebView()->isLoading(); }, 8000);
         },
         1500},
        {"video-recommended",
         [](TourContext &tour) {
             // A video of one episode: the recommendation label over its recommended item.
             auto *nav = qobject_cast<NavigationController *>(tour.tabs.selectedViewController());
             auto *page = nav ? qobject_cast<VideoViewController *>(nav->topViewController()) : nullptr;
             if (!page)
                 return;
             // Opens a second video in the page already on top, so no new screen is pushed. The
             // wait ends when that video has exactly one episode.
             page->openNewsWithData({{"aid", "4002"}, {"type", "video"}});
             const QPointer<VideoViewController> shown = page;
             waitFor([shown] { return !shown || shown->videoSeriesData().size() == 1; });
             tour.clock.advance(VideoViewController::kCountRestyleMs);
             waitFor([shown] { return !shown || !shown->newsWebView()->isLoading(); }, 8000);
         },
         1500},
        {"columns",
         [](TourContext &tour) {
             // Starts from a clean news tab: guides deleted, nothing presented, failures cleared.
             NavigationController *nav = newsNavigation(tour);
             auto *list = new ColumnListTableViewController;
             // The navigation controller is passed in the list's data. column-page then finds the
             // column screen on top of this same stack.
             list->bindData(
                 {{"key", QStringLiteral("专栏")},
                  {"url", Settings::host(Settings::Host::Api) + QStringLiteral("/app/?class=column")},
                  {"navigationController", QVariant::fromValue<QObject *>(nav)}});
             list->setTitle(QStringLiteral("专栏"));
             nav->pushViewController(list, false);
             // The refresh delay plus 100 ms lets the list's first request go out before the
             // real-time wait for rows.
             tour.clock.advance(HTTPTableViewController::kPullDelayMs + 100);
             waitFor([list] { return !list->list().isEmpty(); });
             tour.clock.advance(1000);
         }},
        {"column-page",
         [](TourContext &tour) {
             auto *list = topScreen<ColumnListTableViewController>(tour);
             // Nothing is opened when the list is not on top or has no rows.
             if (!list || list->list().isEmpty())
                 return;
             list->openColumnWithData(list->list().first().toMap());
             // Looked up right after the open call, with no clock advance. If it is not on top,
             // the null makes the wait end at once.
             auto *column = topScreen<ColumnDetailTableViewController>(tour);
             waitFor([column] { return !column || !column->data().isEmpty(); });
         }},
        {"column-liked",
         [](TourContext &tour) {
             auto *column = topScreen<ColumnDetailTableViewController>(tour);
             if (!column)
                 return;
             column->onLikeButtonPressed();
             // Waits until the like button is disabled after the press.
             waitFor([column] { return !column->likeButton()->isEnabled(); });
         },
         500},
        {"search-keywords",
         [](TourContext &tour) {
             NavigationController *nav = newsNavigation(tour);
             auto *keywords = new NewsKeywordsViewController;
             nav->pushViewController(keywords, false);
             // Waits until the keyword screen has hot keywords.
             waitFor([keywords] { return !keywords->hotKeywords().isEmpty(); });
         }},
        {"search-history",
         [](TourContext &tour) {
             // The three keywords are cached before the search screen opens, so its history lists
             // them.
             for (const char *keyword : {"排位", "新英雄", "夏季赛"})
                 QXCommon::cacheSearchKeyword(QString::fromUtf8(keyword));
             if (auto *keywords = topScreen<NewsKeywordsViewController>(tour))
                 keywords->showNewsSearchViewController();
         }},
        {"search-results",
         [](TourContext &tour) {
             auto *search = topScreen<NewsSearchViewController>(tour);
             if (!search)
                 return;
             // A search for 英雄, then a wait until the results list has rows.
             search->startRequestData(QStringLiteral("英雄"));
             waitFor([search] { return !search->list().isEmpty(); });
         }},
        {"favourites",
         [](TourContext &tour) {
             NavigationController *nav = newsNavigation(tour);
             // Ids starting with '2' are stored as pictures and the rest as news: 2001 is pic,
             // while 1002 and 1005 are news.
             for (const char *aid : {"1002", "2001", "1005"})
                 QXCommon::cacheCollectId(
                     QString::fromLatin1(aid),
                     {{"aid", QString::fromLatin1(aid)},
                      {"title", QStringLiteral("收藏的新闻 %1").arg(QString::fromLatin1(aid))},
                      {"description", QStringLiteral("从文章页收藏的内容。")},
                      {"type", QString::fromLatin1(aid).startsWith('2') ? "pic" : "news"},
                      {"collectType", "news"}});
             // The favourites screen comes from the storyboard and is pushed with no wait, since
             // its rows are already in the local cache.
             auto *favourites =
                 Storyboard::instantiate(QStringLiteral("Main"), QStringLiteral("CollectListViewController"));
             favourites->bindData({{"collectType", "news"}});
             nav->pushViewController(favourites, false);
         }},
        {"special",
         [](TourContext &tour) {
             NavigationController *nav = newsNavigation(tour);
             auto *special = new SpecialTableViewController;
             special->bindData({{"aid", "5001"}, {"type", "special"}});
             nav->pushViewController(special, false); // it loads as it opens
             tour.clock.advance(HTTPTableViewController::kPullDelayMs + 100);
             waitFor([special] { return !special->list().isEmpty(); });
             tour.clock.advance(1000);
         }},
        {"shop",
         [](TourContext &tour) {
             for (WelcomeView *guide : tour.app.window()->findChildren<WelcomeView *>())
                 delete guide;
             // A balance that affords a few amounts on the QB page later on.
             const QString uid = QXUser::sharedInstance()->uid();
             // The balance is set both at the portal and on the local user, so the two agree when
             // the QB page checks it.
             tour.portal.setPoints(uid, 1600);
             QXUser::sharedInstance()->setPoints(1600);
             tour.tabs.setSelectedIndex(2);
             tour.clock.advance(HTTPTableViewController::kPullDelayMs + 50);
             // Waits for the shop's rows, looking the shop up anew on each poll.
             waitFor([&tour] { return shopScreen(tour) && !shopScreen(tour)->list().isEmpty(); });
             if (shopScreen(tour))
                 shopScreen(tour)->viewWillAppear(false);
         }},
        {"shop-exchange-form",
         [](TourContext &tour) {
             if (!shopScreen(tour))
                 return;
             // A game item of the first page.
             shopScreen(tour)->exchangeItem(shopScreen(tour)->list().value(6).toMap());
             tour.clock.advance(600);
             // Fills the server and name fields only when the exchange form ended up on top after
             // the 600 ms advance.
             if (auto *form = qobject_cast<ExchangeDetailVC *>(
                     shopScreen(tour)->navigationController()->topViewController())) {
                 form->serverTextField()->setText(QStringLiteral("艾欧尼亚 电信一"));
                 form->usernameTextField()->setText(QStringLiteral("summoner01"));
             }
         }},
        {"qb-page",
         [](TourContext &tour) {
             NavigationController *navigation =
                 shopScreen(tour) ? shopScreen(tour)->navigationController() : nullptr;
             if (!navigation)
                 return;
             // Goes back to the shop root before tapping its right bar button, so the tap reaches
             // the shop rather than the exchange form.
             navigation->popToRootViewControllerAnimated(false);
             // The shop's "兑换QB".
             tapRightBarButton(navigation);
             tour.clock.advance(600);
             // The guard lets the wait and the taps below stop if the QB page is deleted.
             QPointer<ExchangeViewController> guard =
                 qobject_cast<ExchangeViewController *>(navigation->topViewController());
             if (!guard)
                 return;
             waitFor([guard] { return !guard || !guard->QBBtnList().isEmpty(); });
             tour.clock.advance(600);
             // The reader chooses 10 QB, which the balance affords.
             if (guard)
                 for (Button *button : guard->QBBtnList())
                     if (button && button->title() == QStringLiteral("10"))
                         guard->QBBtnAction(button);
         }},
        {"order-history",
         [](TourContext &tour) {
             NavigationController *navigation =
                 shopScreen(tour) ? shopScreen(tour)->navigationController() : nullptr;
             if (!navigation)
                 return;
             auto *history = new ExchangeHistoryViewController;
             navigation->pushViewController(history, false);
             // The refresh delay plus 50 ms lets the history's first request go out before the
             // wait for rows.
             tour.clock.advance(HTTPTableViewController::kPullDelayMs + 50);
             QPointer<ExchangeHistoryViewController> guard(history);
             waitFor([guard] { return !guard || !guard->list().isEmpty(); });
             tour.clock.advance(600);
         }},
        {"more-signed-in",
         [](TourContext &tour) {
             closeWelcomeGuides(tour);
             // The reader is still signed in from sign-in-reward, so the call runs on the
             // signed-in More screen.
             if (auto *more = tabScreen<MoreIndexViewController>(tour, 3))
                 more->loginOrLogout();
         }},
        {"more-clear-cache",
         [](TourContext &tour) {
             // Tab 3's root again, with anything presented dismissed. The settle of 400 catches
             // what the cache clear shows.
             if (auto *more = tabScreen<MoreIndexViewController>(tour, 3))
                 more->clearPictureCache();
         },
         400},
        {"more-signed-out",
         [](TourContext &tour) {
             // Taps button 0 of the alert left by the step before. It then signs the user out
             // directly, so the next loginOrLogout runs signed out.
             tapAlertButton(0);
             tour.clock.advance(400);
             QXUser::sharedInstance()->logout();
             if (auto *more = tabScreen<MoreIndexViewController>(tour, 3))
                 more->loginOrLogout();
         }},
        {"login",
         [](TourContext &tour) {
             QXCommon::presentLoginViewController();
             tour.clock.advance(600);
             // Types a name when the presented top is the login screen.
             if (auto *login = presentedTop<LoginViewController>(tour))
                 login->userNameTextField()->setText(QStringLiteral("summoner01"));
         }},
        {"register",
         [](TourContext &tour) {
             // Cancels the login screen and lets it go before the register screen is presented.
             if (auto *login = presentedTop<LoginViewController>(tour))
                 login->cancel();
             tour.clock.advance(600);
             QXCommon::presentRegisterViewController();
             tour.clock.advance(600);
         }},
        {"welcome-guide-last",
         [](TourContext &tour) {
             QXCommon::showWelcomeViewToView(tour.app.window());
             // Scrolls the guide to its last page. With 4 pages at width 375 the offset is 1125.
             if (auto *guide = tour.app.window()->findChild<WelcomeView *>())
                 guide->setContentOffset(QPointF((guide->pageCount() - 1) * guide->width(), 0));
         }},
        {"launch-image",
         [](TourContext &tour) {
             closeWelcomeGuides(tour);
             // Return value unused. The call is made for its side effects of dismissing anything
             // presented and showing the news root.
             tabScreen<NewsIndexViewController>(tour,
                                                0); // the register screen goes; the cover is over the tabs
             // The first start stores the portal's picture, once its first list has painted (the tour
             // shows its screens out of that order); the next start shows it.
             FirstPaint::open();
             LaunchImageManager::manager()->showLaunchImage();
             // Waits until the first show has stored a record. The second show then displays the
             // stored picture.
             waitFor([] { return !LaunchImageManager::storedRecord().isEmpty(); });
             LaunchImageManager::manager()->showLaunchImage();
             // The picture is decoded on a pool thread.
             waitFor([] {
                 QWidget *background = LaunchImageManager::manager()->backgroundView();
                 auto *picture = background ? background->findChild<ImageView *>() : nullptr;
                 // Done when there is no picture view, or once its image is decoded.
                 return !picture || !picture->image().isNull();
             });
         }},
        {"channel-strip-dot",
         [](TourContext &tour) {
             // The news tab's channel strip, its arrow marked for the channel list the reader has not
             // opened the editor with yet.
             tour.clock.advance(LaunchImageManager::kShowMs + 500);
             // Waits out the launch image's show time plus 500 ms, then returns to the news root.
             tabScreen<NewsIndexViewController>(tour, 0);
         }},
        {"channel-editor",
         [](TourContext &tour) {
             // The arrow opens the editor.
             auto *index = tabScreen<NewsIndexViewController>(tour, 0);
             TagsEditView *editor = index ? index->tagsEditView() : nullptr;
             if (!editor)
                 return;
             // Opens the editor with its arrow button and lets the open take TagsEditView::kOpenMs
             // plus 50 ms.
             editor->arrowsButton()->click();
             tour.clock.advance(TagsEditView::kOpenMs + 50);
         }},
        {"channel-editor-drag",
         [](TourContext &tour) {
             // A long press on the first subscribed channel starts editing and lifts it; the pointer
             // then carries it over its neighbour.
             auto *index = tabScreen<NewsIndexViewController>(tour, 0);
             TagsEditView *editor = index ? index->tagsEditView() : nullptr;
             // Needs an open editor with at least two subscribed channels, since the drag carries
             // the first over the second.
             if (!editor || !editor->isOpen() || editor->collectedButtons().size() < 2)
                 return;
             Button *dragged = editor->collectedButtons().first();
             // The press point is the button's centre in window coordinates, as sendPointer
             // expects.
             const QPoint start = dragged->mapTo(dragged->window(), dragged->rect().center());
             sendPointer(dragged, QEvent::MouseButtonPress, start);
             // The pointer is held 600 ms for the long press before it moves.
             tour.clock.advance(600);
             // Ten moves 16 ms apart, each 6 px right and 1 px down, ending 60 px right and 10 px
             // down from the press.
             for (int step = 1; step <= 10; ++step) {
                 sendPointer(dragged, QEvent::MouseMove, start + QPoint(6 * step, step));
                 tour.clock.advance(16);
             }
             // The moved channel gets TagsEditView::kMoveMs to settle. No release is sent, so the
             // channel is still lifted in the picture.
             tour.clock.advance(TagsEditView::kMoveMs);
         },
         100},
        {"mine-signed-in",
         [](TourContext &tour) {
             // The guide goes; the mine tab shows the signed-in reader with new-message badges.
             for (WelcomeView *guide : tour.app.window()->findChildren<WelcomeView *>())
                 guide->onDoneButtonPressed();
             tour.clock.advance(1000);
             // The settings steps before signed out: sign the sample reader in again.
             if (!QXUser::sharedInstance()->getIsLoged()) {
                 QXUser::loginWithData({{"username", UserService::SampleUserName},
                                        {"token", "tour-token"},
                                        {"litpic", ""},
                                        {"userid", UserService::SampleUserId + tour.width}});
                 tour.clock.advance(1000);
             }
             // The order and task message counts are set directly, giving the badges shown on the
             // mine tab.
             QXUser::sharedInstance()->setNewOrderMessageCount(3);
             QXUser::sharedInstance()->setNewTaskMessageCount(12);
             tour.tabs.setSelectedIndex(4);
         }},
        {"mine-avatar-sheet",
         [](TourContext &tour) {
             // A tap on the avatar: where the new one comes from.
             UploadImageManager::manager()->setMaxImagesCount(1);
             UploadImageManager::manager()->showUploadImageActionSheetInViewController(&tour.tabs, 0, {}, {});
             tour.clock.advance(ActionSheet::kSlideMs + 16);
         }},
        {"mine-picker",
         [](TourContext &tour) {
             // "相册选取" over a pictures folder of a few sample pictures.
             const QString folder = QDir(DataFolder::root()).filePath(QStringLiteral("Pictures"));
             QDir().mkpath(folder);
             // Eleven 300×400 pictures with hues 0 to 320 in steps of 32, named IMG_00 to IMG_10
             // by the zero-padded arg().
             for (int i = 0; i < 11; ++i) {
                 QImage picture(300, 400, QImage::Format_RGB32);
                 picture.fill(QColor::fromHsv(i * 32, 140, 220));
                 picture.save(QDir(folder).filePath(QStringLiteral("IMG_%1.jpg").arg(i, 2, 10, QChar('0'))),
                              "JPG");
             }
             // The photo library is pointed at the folder before the sheet's button 2 is tapped.
             Services::setPhotoLibrary(std::make_unique<FolderPhotoLibrary>(folder));
             if (!ActionSheet::visibleSheets().isEmpty())
                 ActionSheet::visibleSheets().first()->tapButton(2);
             tour.clock.advance(1000);
             // Waits for the presented grid, then for every visible photo cell to have its image.
             waitFor([&tour] {
                 auto *nav = qobject_cast<NavigationController *>(tour.tabs.presentedViewController());
                 auto *grid = nav ? qobject_cast<PhotoCollectionVC *>(nav->topViewController()) : nullptr;
                 if (!grid)
                     return false;
                 for (CollectionViewCell *cell : grid->collectionView()->visibleCells()) {
                     auto *photo = qobject_cast<PhotoCollectionCell *>(cell);
                     if (photo && !photo->photoImageV()->hasImage())
                         return false;
                 }
                 // The selection is made inside the predicate, only on the poll that returns true.
                 // With 11 pictures it selects index 10, the last.
                 grid->toggleSelection(int(grid->assets().size()) - 1);
                 return true;
             });
         }},
        {"mine-upload-card",
         [](TourContext &tour) {
             // A slow forum host: the card with its progress and cancel button.
             tour.portal.setFailure(tour.portal.baseUrl(Portal::Service::Forum) + "/plugin.php*",
                                    Portal::Failure::delay(600000));
             auto *nav = qobject_cast<NavigationController *>(tour.tabs.presentedViewController());
             if (auto *grid = nav ? qobject_cast<PhotoCollectionVC *>(nav->topViewController()) : nullptr)
                 grid->bottomView()->upload();
             tour.clock.advance(300);
         }},
        {"mine-upload-cancelled",
         [](TourContext &tour) {
             // Cancels the pending upload, then clears the portal's failures so the steps that
             // follow get normal answers.
             UploadProgressView::shareInstance()->cancel();
             tour.portal.clearFailures();
         },
         300},
        galleryFirstPictureStep(),
        galleryLastPictureStep(),
        galleryRelatedStep(),
        galleryViewerStep(),
        gallerySaveGridStep(),
        appListStep(),
        offerWallsStep(),
        offerWallTaskCardStep(),
        ringsStep(),
    };
}
