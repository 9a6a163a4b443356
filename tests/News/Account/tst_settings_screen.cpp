// The settings screen of the 更多 tab against the stand-in portal: its rows signed in and out, the
// favourites, clearing both tiers of the picture cache, rating, sharing, the guide, the outside link,
// the three web pages with their retry view, and logging out.
#include "Account/AboutUsViewController.h"
#include "Account/AppsViewController.h"
#include "Account/ContributeViewController.h"
#include "Account/FeedbackViewController.h"
#include "Account/MenuCell.h"
#include "Account/MoreIndexViewController.h"
#include "Common/QXUser.h"
#include "Common/UIViewController+Additional.h"
#include "Common/WelcomeView.h"
#include "DesktopUrlRecorder.h"
#include "PointerDrag.h"
#include "PortalFixture.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"
#include "Wait.h"

#include "Foundation/Settings.h"
#include "Network/ImageLoader.h"
#include "Services/FakeAnalytics.h"
#include "Services/FakeKeychain.h"
#include "Services/FakeSocialClient.h"
#include "Services/LinuxSocialClient.h"
#include "Services/Services.h"
#include "Services/ShareSheet.h"
#include "UI/AlertView.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/TableViewCell.h"
#include "UI/WebView.h"
#include "UI/Window.h"

#include <QApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// Stands in for the favourites list: records what it was bound with.
class FavouritesScreen : public ViewController
{
public:
    // Keeps the map the screen binds when it pushes this class, so favouritesArePushedByName can
    // compare it.
    void bindData(const QVariantMap &data) override { bound = data; }
    QVariantMap bound;
};

} // namespace

// Each test builds the settings screen inside a navigation controller on a fresh window, backed by
// a running portal, a temporary disk cache for the shared image loader and FakeKeychain,
// FakeSocialClient and FakeAnalytics; cleanup takes them down in roughly reverse order.
class TestSettingsScreen : public QObject
{
    Q_OBJECT

    std::optional<TestDataFolder> folder;
    std::optional<PortalFixture> portal;
    // Temporary folder used as the image loader's disk cache, removed with it in cleanup.
    std::optional<QTemporaryDir> disk;
    // Network manager handed to the shared image loader, so picture loads in a test go through
    // this test's manager.
    std::optional<QNetworkAccessManager> network;
    std::optional<Window> window;
    // Guarded pointers, so a screen deleted with the window reads as null instead of dangling.
    QPointer<NavigationController> navigation;
    QPointer<MoreIndexViewController> more;

    // Both casts rely on init having installed the fake services; escapeClosesTheShareSheet swaps
    // in a LinuxSocialClient and does not call social() afterwards.
    FakeSocialClient *social() { return static_cast<FakeSocialClient *>(Services::social()); }
    FakeAnalytics *analytics() { return static_cast<FakeAnalytics *>(Services::analytics()); }
    // Selects a row through the delegate method, as a tap does, with no pointer events and so no
    // drag detection.
    void tap(int section, int row) { more->didSelectRowAtIndexPath(more->tableView(), {section, row}); }
    // The first visible alert, or null when none is shown, because value(0) on an empty list
    // returns a default-constructed pointer.
    AlertView *alert() { return AlertView::visibleAlerts().value(0); }
    // Fills the shared user with a token, a name, 120 points and a user id; the tests then call
    // loginOrLogout() so the screen picks up the session.
    void signIn()
    {
        QXUser *user = QXUser::sharedInstance();
        user->setToken("token-1");
        user->setName("lolfan");
        user->setPoints(120);
        user->setUid("10086");
    }
    // Builds the screen from the Main storyboard, makes it the navigation root, shows the window
    // and processes pending events once before any check.
    void showScreen()
    {
        more = qobject_cast<MoreIndexViewController *>(
            Storyboard::instantiate("Main", "MoreIndexViewController"));
        QVERIFY(more);
        navigation = new NavigationController(more);
        window->setRootViewController(navigation);
        window->show();
        QCoreApplication::processEvents();
    }
    // The top screen as Screen, or null when there is no navigation or the top screen is of
    // another type, so WAIT_VERIFY can poll it until a push completes.
    template <class Screen> Screen *pushed()
    {
        return navigation ? qobject_cast<Screen *>(navigation->topViewController()) : nullptr;
    }
    // True while any visible button carries the retry text, which is while the page shows its
    // retry view.
    bool showsRetry(ViewController *screen)
    {
        for (const Button *button : screen->view()->findChildren<Button *>())
            if (button->isVisible() && button->title() == ScreenCover::kRetryMessage)
                return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        // Registered once for the whole run, so every push of the favourites screen builds a
        // FavouritesScreen.
        Storyboard::registerScreen("Main", "CollectListViewController", [] { return new FavouritesScreen; });
    }

    void init()
    {
        folder.emplace();
        portal.emplace();
        // The portal has to be running before anything talks to it.
        QVERIFY(portal->isRunning());
        disk.emplace();
        network.emplace();
        // The image loader is shared across tests, so each test gives it its own network manager
        // and disk folder and clears its memory tier; no picture cached earlier is found.
        ImageLoader::shared()->setNetworkAccessManager(&*network);
        ImageLoader::shared()->setDiskCacheFolder(disk->path());
        ImageLoader::shared()->clearMemory();
        // Fresh services for each test, so recorded shares and page views start empty.
        Services::setKeychain(std::make_unique<FakeKeychain>());
        Services::setSocial(std::make_unique<FakeSocialClient>());
        Services::setAnalytics(std::make_unique<FakeAnalytics>());
        QXUser::resetSharedInstance();
        window.emplace();
        showScreen();
    }

    void cleanup()
    {
        // Dismisses every alert still open by tapping its first button, so no alert outlives the
        // test.
        while (AlertView *shown = alert())
            shown->tapButton(0);
        window.reset();
        // Runs the deferred deletions left by the window's screens before the user and the
        // services are reset.
        ScreenTestHelpers::flushDeletes();
        QXUser::resetSharedInstance();
        network.reset();
        portal.reset();
        disk.reset();
        Services::reset();
        folder.reset();
    }

    void rowsFollowTheSession()
    {
        TableView *table = more->tableView();
        QCOMPARE(table->numberOfSections(), 4); // signed out: no log-out row
        // Signed out, sections 1 to 3 hold 2, 3 and 4 rows, whose nine titles are checked below in
        // order; section 0 is the header row.
        QCOMPARE(table->numberOfRowsInSection(1), 2);
        QCOMPARE(table->numberOfRowsInSection(2), 3);
        QCOMPARE(table->numberOfRowsInSection(3), 4);
        // The header row is 80 high and the other rows are 44.
        QCOMPARE(more->heightForRowAtIndexPath(table, {0, 0}), 80.0);
        QCOMPARE(more->heightForRowAtIndexPath(table, {2, 1}), 44.0);
        QStringList texts;
        for (int section = 1; section <= 3; ++section)
            for (int row = 0; row < table->numberOfRowsInSection(section); ++row)
                texts << more->cellForRowAtIndexPath(table, {section, row})->textLabel()->text();
        QCOMPARE(texts, QStringList({"我的收藏", "清除缓存", "去App Store评个5分吧", "转给朋友", "欢迎页",
                                     "投稿说明", "意见反馈", "关注我们的微博", "关于我们"}));

        signIn();
        // Signing in adds a fifth section holding the single log-out row, and the header shows the
        // user's name and points.
        more->loginOrLogout();
        QCOMPARE(table->numberOfSections(), 5);
        TableViewCell *logout = more->cellForRowAtIndexPath(table, {4, 0});
        QCOMPARE(logout->textLabel()->text(), QString("退出登录"));
        delete logout;
        TableViewCell *header = more->cellForRowAtIndexPath(table, {0, 0});
        // Built from setPoints(120) in the form 积分: <points>积分.
        QCOMPARE(header->findChild<Label *>("pointsLabel")->text(), QString("积分: 120积分"));
        QCOMPARE(header->findChild<Label *>("nameLabel")->text(), QString("lolfan"));
    }

    void headerOpensTheLoginOnlyWhenSignedOut()
    {
        // Signed out, the header tap presents the login screen; it is dismissed without animation
        // and deleted before the second tap.
        tap(0, 0);
        QVERIFY(window->topPresentedViewController());
        window->topPresentedViewController()->dismissViewControllerAnimated(false);
        ScreenTestHelpers::flushDeletes();
        signIn();
        more->loginOrLogout();
        tap(0, 0);
        // Signed in, the same tap presents nothing.
        QVERIFY(!more->presentedViewController());
    }

    // The bar's "应用推荐" pushes the app list.
    void barButtonOpensTheAppList()
    {
        QCOMPARE(more->navigationItem()->rightBarButtonItem()->title(), QString("应用推荐"));
        // Exactly one view sits on the right of the bar, the one the item put there; clicking it
        // pushes the app list.
        const QList<QWidget *> items = navigation->navigationBar()->rightItemViews();
        QCOMPARE(items.size(), 1);
        QVERIFY(items.first()->isVisible());
        QTest::mouseClick(items.first(), Qt::LeftButton);
        // Waits for the push to finish before reading the top screen.
        WAIT_VERIFY(!navigation->isTransitioning());
        auto *apps = pushed<AppsViewController>();
        QVERIFY(apps);
        QVERIFY(apps->view()->isVisible());
        QCOMPARE(apps->tableView()->numberOfRowsInSection(0), 4);
    }

    void favouritesArePushedByName()
    {
        tap(1, 0);
        WAIT_VERIFY(!navigation->isTransitioning());
        auto *favourites = dynamic_cast<FavouritesScreen *>(navigation->topViewController());
        QVERIFY(favourites);
        // The favourites row pushes the registered class, bound with collectType set to news.
        QCOMPARE(favourites->bound, QVariantMap({{"collectType", "news"}}));
    }

    void clearingTheCacheEmptiesBothTiers()
    {
        ImageLoader *loader = ImageLoader::shared();
        // A picture from the portal's cache service, used to fill both the memory tier and the
        // disk tier.
        const QString address = portal->portal().baseUrl(Portal::Service::Cache) + "/pic/800x600/clear.jpg";
        bool loaded = false;
        loader->load(address, [&](const QImage &image, const QUrl &, ImageLoader::CacheType) {
            loaded = !image.isNull();
        });
        WAIT_VERIFY(loaded);
        // The disk size is waited for on its own rather than assumed from the load callback.
        WAIT_VERIFY(loader->diskCacheSize() > 0);
        QVERIFY(!loader->cachedImage(address).isNull());
        const qint64 size = loader->diskCacheSize();
        // The expected message gives the disk size in megabytes with two decimals: 1048576 bytes
        // gives 清除1.00M缓存内容 and 524288 bytes gives 0.50M.
        char expected[64];
        std::snprintf(expected, sizeof expected, "清除%.2fM缓存内容", double(size) / 1048576.0);

        tap(1, 1);
        QVERIFY(alert());
        QCOMPARE(alert()->title(), QString("清除缓存"));
        QCOMPARE(alert()->message(), QString::fromUtf8(expected));
        QCOMPARE(alert()->buttonTitles(), QStringList({"取消", "确定"}));
        // Cancel, the first button, leaves both tiers as they were.
        alert()->tapButton(0);
        QCOMPARE(loader->diskCacheSize(), size);
        QVERIFY(!loader->cachedImage(address).isNull());

        // The next tap waits for the cancelled alert to go, because alert() reads the first
        // visible alert.
        WAIT_VERIFY(!alert());
        tap(1, 1);
        WAIT_VERIFY(alert());
        // Confirm empties the disk tier to 0 bytes and drops both the picture and its bytes from
        // the loader.
        alert()->tapButton(1);
        QCOMPARE(loader->diskCacheSize(), 0);
        QVERIFY(loader->cachedImage(address).isNull());
        QVERIFY(loader->cachedBytes(address).isEmpty());
    }

    // A press that moves past the drag threshold across a row is no tap, also sideways where no list
    // takes the drag; a click there opens the alert.
    void sidewaysDragAcrossARowIsNoTap()
    {
        TableView *table = more->tableView();
        // The centre of the clear-cache row, mapped from table content to window coordinates,
        // since PointerDrag works in the window.
        const QRectF row = table->rectForRowAtIndexPath({1, 1});
        const QPoint centre = table->mapTo(&*window, table->mapFromContent(row.center()).toPoint());
        PointerDrag pointer(&*window);
        // A 250-pixel sideways drag through the row's centre, with no list there to take it as a
        // scroll.
        pointer.drag(centre - QPoint(125, 0), centre + QPoint(125, 0));
        QCoreApplication::processEvents();
        QVERIFY(!alert());
        // Out past the threshold and back to the press point: still a drag.
        pointer.press(centre);
        pointer.moveTo(centre + QPoint(30, 0));
        pointer.releaseAt(centre);
        QCoreApplication::processEvents();
        QVERIFY(!alert());
        // A plain click at the same point opens the clear-cache alert, which shows the point was
        // on the row.
        pointer.click(centre);
        QVERIFY(alert());
        QCOMPARE(alert()->title(), QString("清除缓存"));
    }

    void outsideLinksGoThroughTheOpener()
    {
        DesktopUrlRecorder desktop;
        tap(2, 0);
        // Rows {2,0} and {3,2} pass their addresses to the desktop opener in tap order: the store
        // rating link first, then the weibo page.
        tap(3, 2);
        QCOMPARE(desktop.urls, QList<QUrl>({QUrl(Settings::storeUrl()), QUrl(Settings::weiboUrl())}));
    }

    // WeChat and Qzone share the description; Weibo, SMS and email share the recommendation with
    // the store link appended.
    void shareTextsPerPlatform_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("text");
        const QString described = "赛迅+：专业的电子竞技资讯平台，为广大电竞玩家提供最优质的服务！";
        const QString recommended = "推荐个电竞APP，新闻很赞还能赚QB！" + Settings::storeUrl();
        QTest::newRow("wechat") << "wxsession" << described;
        QTest::newRow("qzone") << "qzone" << described;
        QTest::newRow("weibo") << "sina" << recommended;
        QTest::newRow("sms") << "sms" << recommended;
        QTest::newRow("email") << "email" << recommended;
    }
    void shareTextsPerPlatform()
    {
        QFETCH(QString, platform);
        QFETCH(QString, text);
        tap(2, 1);
        // One share request per tap, offering all seven platforms with the share icon.
        QCOMPARE(social()->shares.size(), 1);
        QCOMPARE(social()->shares.first().platforms,
                 QStringList({"wxsession", "wxtimeline", "qq", "qzone", "sina", "sms", "email"}));
        QCOMPARE(social()->shares.first().content.image, QString("share-icon"));
        // finishShare completes the share on one platform and returns the content used, whose text
        // depends on the platform.
        QCOMPARE(social()->finishShare(platform).text, text);
        QVERIFY(portal->portal().requests(Portal::Service::Points).isEmpty()); // no reward from here
    }

    void guideCoversTheWindowAndCloses()
    {
        // The guide row adds a welcome view that fills the screen; its done button removes it once
        // deferred deletions have run.
        tap(2, 2);
        auto *guide = window->findChild<WelcomeView *>();
        QVERIFY(guide);
        QCOMPARE(guide->size(), Window::screenSize());
        QVERIFY(guide->pageCount() >= 1);
        guide->doneButton()->click();
        ScreenTestHelpers::flushDeletes();
        QVERIFY(!window->findChild<WelcomeView *>());
    }

    void pageViewsAreCounted()
    {
        // The settings page counts as begun when shown and as ended once another screen is pushed
        // over it.
        QVERIFY(analytics()->begun.contains("其他页"));
        tap(1, 0);
        WAIT_VERIFY(!navigation->isTransitioning());
        QVERIFY(analytics()->ended.contains("其他页"));
    }

    // Rows 0, 1 and 3 of the last section open portal pages; about is on the web host and the
    // other two are on the API host.
    void webPagesLoadThePortalPages_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("address");
        QTest::newRow("contribute") << 0
                                    << Settings::host(Settings::Host::Api) + "/app/?class=html5&temp=submit";
        QTest::newRow("feedback") << 1
                                  << Settings::host(Settings::Host::Api) + "/app/?class=html5&temp=feedback";
        QTest::newRow("about") << 3 << Settings::host(Settings::Host::Web) + "/topic/about_mabout/";
    }
    void webPagesLoadThePortalPages()
    {
        QFETCH(int, row);
        QFETCH(QString, address);
        tap(3, row);
        WAIT_VERIFY(pushed<PortalPageViewController>());
        PortalPageViewController *page = pushed<PortalPageViewController>();
        // The expected URL is the row's host followed by the address without its scheme and
        // authority.
        QCOMPARE(page->url(), QUrl(Settings::host(row == 3 ? Settings::Host::Web : Settings::Host::Api) +
                                   QUrl(address).toString(QUrl::RemoveScheme | QUrl::RemoveAuthority)));
        // Loaded means no longer loading and with a title, and no retry view is left.
        WAIT_VERIFY(!page->webView()->isLoading() && !page->webView()->title().isEmpty());
        QVERIFY(!showsRetry(page));
        const Portal::Request request = portal->portal().requests().last();
        QVERIFY(request.header("APPID").isEmpty()); // a plain request, not through the API client
    }

    // A server error and a dropped connection both have to lead to the retry view.
    void failedPageOffersARetryThatReloads_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("server error") << false;
        QTest::newRow("dropped") << true;
    }
    void failedPageOffersARetryThatReloads()
    {
        QFETCH(bool, dropped);
        portal->portal().setFailure("/topic/about_mabout/", dropped ? Portal::Failure::dropConnection()
                                                                    : Portal::Failure::serverError());
        tap(3, 3);
        WAIT_VERIFY(pushed<AboutUsViewController>());
        AboutUsViewController *page = pushed<AboutUsViewController>();
        WAIT_VERIFY(showsRetry(page));
        // Failures are cleared before the retry, so the reload gets the portal's about page,
        // titled 关于我们.
        portal->portal().clearFailures();
        Button *retry = nullptr;
        // The last visible button with the retry text is the one that gets pressed.
        for (Button *button : page->view()->findChildren<Button *>())
            if (button->isVisible() && button->title() == ScreenCover::kRetryMessage)
                retry = button;
        QVERIFY(retry);
        retry->click();
        WAIT_VERIFY(!showsRetry(page) && !page->webView()->isLoading() &&
                    page->webView()->title() == "关于我们");
    }

    void logoutAsksAndTheRowGoesAtOnce()
    {
        signIn();
        more->loginOrLogout();
        tap(4, 0);
        QVERIFY(alert());
        QCOMPARE(alert()->title(), QString("确定要登出帐号吗？"));
        // Cancel leaves the user signed in; the test waits for the alert to go before the second
        // tap.
        alert()->tapButton(0);
        QVERIFY(QXUser::sharedInstance()->getIsLoged());
        WAIT_VERIFY(!alert());
        tap(4, 0);
        WAIT_VERIFY(alert());
        // Confirming signs out and removes the log-out section at once, with no wait.
        alert()->tapButton(1);
        QVERIFY(!QXUser::sharedInstance()->getIsLoged());
        QCOMPARE(more->tableView()->numberOfSections(), 4);
    }

    // The keyboard finishes the log-out alert: Tab reaches its buttons (取消 left, 确定 right), Space
    // presses the focused one.
    void logoutAlertByKeyboard()
    {
        signIn();
        more->loginOrLogout();
        tap(4, 0);
        QVERIFY(alert());
        PointerDrag pointer(&*window);
        // The first Tab reaches 取消 and the second reaches 确定; Space then presses the focused
        // button and signs out just as a click would.
        pointer.key(Qt::Key_Tab);
        auto *focused = qobject_cast<Button *>(QApplication::focusWidget());
        QVERIFY(focused && alert()->isAncestorOf(focused) && focused->isVisible());
        QCOMPARE(focused->title(), QString("取消"));
        pointer.key(Qt::Key_Tab);
        focused = qobject_cast<Button *>(QApplication::focusWidget());
        QVERIFY(focused);
        QCOMPARE(focused->title(), QString("确定"));
        pointer.key(Qt::Key_Space);
        QVERIFY(!QXUser::sharedInstance()->getIsLoged());
        QCOMPARE(more->tableView()->numberOfSections(), 4);
    }

    // 转给朋友 opens the share sheet on the window's overlay layer; Esc closes it (and only it), and a
    // second Esc has nothing left to close on the tab's first screen.
    void escapeClosesTheShareSheet()
    {
        // Unlike FakeSocialClient, which records shares, LinuxSocialClient puts a share sheet on
        // the window.
        Services::setSocial(std::make_unique<LinuxSocialClient>());
        tap(2, 1);
        auto *sheet = window->findChild<ShareSheet *>();
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(window->overlayLayer()->isAncestorOf(sheet));
        PointerDrag pointer(&*window);
        pointer.key(Qt::Key_Escape);
        // Esc hides the sheet at once; its removal from the window and the hiding of the overlay
        // layer come after.
        QVERIFY(!sheet->isShown());
        WAIT_VERIFY(!window->findChild<ShareSheet *>());
        QVERIFY(!window->overlayLayer()->isVisible());
        // A second Esc pops nothing, and the navigation still holds only the settings screen.
        pointer.key(Qt::Key_Escape);
        QCOMPARE(navigation->viewControllers().size(), 1);
        QCOMPARE(navigation->topViewController(), static_cast<ViewController *>(more.data()));
    }

    void menuCellShowsItsData()
    {
        // Valid strings set the title and the image; a number and a list leave the text empty and
        // the image null.
        MenuCell cell;
        cell.bindData({{"image", "more_icon_star"}, {"title", "我的收藏"}});
        QCOMPARE(cell.textLabel()->text(), QString("我的收藏"));
        QVERIFY(!cell.imageView()->pixmap().isNull());
        cell.bindData({{"image", 3}, {"title", QVariantList{1}}});
        QCOMPARE(cell.textLabel()->text(), QString());
        QVERIFY(cell.imageView()->pixmap().isNull());
    }
};

// A custom main takes the place of QTEST_MAIN so that WebView::prepareApplication runs before the
// QApplication is constructed.
int main(int argc, char *argv[])
{
    WebView::prepareApplication();
    QApplication app(argc, argv);
    TestSettingsScreen test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_settings_screen.moc"
