// The application shell: the launch sequence, the tab bar and its badge, push registration and the
// handling of push payloads, with fake push, social and analytics clients on the virtual clock.
#include "AppDelegate.h"
#include "Common/AAAConsitionalSegue.h"
#include "Common/APIClient.h"
#include "Common/LaunchImageManager.h"
#include "Common/PlaceholderViewController.h"
#include "Common/QXNavigationController.h"
#include "Common/QXTabBarViewController.h"
#include "Common/QXUser.h"
#include "PortalFixture.h"
#include "TestDataFolder.h"
#include "Wait.h"

#include "Foundation/DataFolder.h"
#include "Foundation/DebugLog.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Foundation/UserDefaults.h"
#include "Network/ImageLoader.h"
#include "Network/NetworkActivityIndicator.h"
#include "Services/FakeAnalytics.h"
#include "Services/FakeKeychain.h"
#include "Services/FakePushClient.h"
#include "Services/FakeSocialClient.h"
#include "Services/Services.h"
#include "UI/AlertView.h"
#include "UI/BarButtonItem.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationItem.h"
#include "UI/StatusBar.h"
#include "UI/Storyboard.h"
#include "UI/TabBar.h"
#include "UI/TabBarItem.h"
#include "UI/Window.h"
#include "Wait.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QScreen>
#include <QTest>

#include <limits>

#include <memory>
#include <optional>

namespace {
// The launch steps that reached a service, in order, each with what the launch had done by then.
QStringList &launchSteps()
{
    // A function-local static, so the list outlives each launch; init clears it before every test,
    // so it holds only the steps of the current test's launch.
    static QStringList steps;
    return steps;
}

// Appends one entry per service call, naming the step and three flags taken at that moment, each
// printed as 1 or 0, for example "push font=1 cache=1 window=0".
void recordLaunchStep(const QString &step)
{
    // launchStepsRunInOrder sets a default application font before launching, so font=1 here can
    // only come from the launch having installed this family before the calling service started.
    const bool font = QApplication::font().families().contains(QStringLiteral("Noto Sans CJK SC"));
    // The image cache is in the data folder before any service starts.
    const bool cache = QDir::cleanPath(ImageLoader::shared()->diskCacheFolder()) ==
                       QDir::cleanPath(DataFolder::imageCache());
    // Any top-level widget that is a Window counts; window=1 would mean the main window already
    // existed when the service was called, which the expected steps rule out.
    bool window = false;
    for (QWidget *widget : QApplication::topLevelWidgets())
        window = window || qobject_cast<Window *>(widget);
    launchSteps()
        << QStringLiteral("%1 font=%2 cache=%3 window=%4").arg(step).arg(font).arg(cache).arg(window);
}

// Analytics fake that records the "analytics" step and then hands the call to the plain fake,
// which keeps the started flag and app key that launchConfiguresTheClientsAndTheLook checks.
class RecordingAnalytics : public FakeAnalytics
{
public:
    void start(const QString &appKey) override
    {
        recordLaunchStep(QStringLiteral("analytics"));
        FakeAnalytics::start(appKey);
    }
};

// Social fake that records the "social" step when the launch configures it; the base class still
// stores the configuration, so the tests can read its URLs and flags.
class RecordingSocialClient : public FakeSocialClient
{
public:
    void configure(const Configuration &configuration) override
    {
        recordLaunchStep(QStringLiteral("social"));
        FakeSocialClient::configure(configuration);
    }
};

// Records, with each receipt, how many alerts were on screen when it came, so that a test can see
// that the receipt came after the alert.
class RecordingPushClient : public FakePushClient
{
public:
    // The base call runs first and the alert count is taken after it; pushHandling expects 1 for
    // the alerted types, so the client must raise the alert before it reports the receipt.
    void handleRemoteNotification(const QVariantMap &payload) override
    {
        FakePushClient::handleRemoteNotification(payload);
        alertsAtReceipt << int(AlertView::visibleAlerts().size());
    }
    // start and registerForRemoteNotifications each record a step, so the expected list shows
    // registration as the fourth and last step, after the plain start.
    void start(const QString &appKey) override
    {
        recordLaunchStep(QStringLiteral("push"));
        FakePushClient::start(appKey);
    }
    void registerForRemoteNotifications(NotificationTypes types,
                                        const QList<NotificationCategory> &categories = {}) override
    {
        recordLaunchStep(QStringLiteral("push registration"));
        FakePushClient::registerForRemoteNotifications(types, categories);
    }
    // One entry per handleRemoteNotification call; pushHandling compares it with a one-element
    // list, so a second receipt for the same payload fails the test.
    QList<int> alertsAtReceipt;
};

// Gives this screen a class of its own, under whose name embeddingSegueFillsTheSource registers
// its "embed" segue.
class EmbeddingSource : public ViewController
{
    Q_OBJECT
};

// The article screen as the presenter finds it by name: titled with the item's "title".
class ItemScreen : public PlaceholderViewController
{
    Q_OBJECT
public:
    // Starts with empty placeholder text; the title is set only when the presenter binds the item
    // data.
    ItemScreen() : PlaceholderViewController(QString()) {}
    void bindData(const QVariantMap &data) override
    {
        PlaceholderViewController::bindData(data);
        const QVariant title = data.value("title");
        // Only a string title is used: the number 42 in badPayloadValuesDoNotBreakTheAlert gives
        // an empty title rather than "42".
        setTitle(title.typeId() == QMetaType::QString ? title.toString() : QString());
    }
};

// A payload whose NotificationType is the given type, with an aps map holding alert text and badge
// 1 and the item fields beside it; pushHandling expects the presented screen's data to equal this
// whole map, and newsItemKeepsOnlyWebURLs expects every key but "url" to come back unchanged.
QVariantMap payload(const QString &type)
{
    QVariantMap aps{{"alert", "新版本英雄今日上线"}, {"badge", 1}};
    return {{"NotificationType", type}, {"aps", aps},     {"aid", "1024"},       {"type", "news"},
            {"title", "英雄上线"},      {"name", "剑圣"}, {"server", "艾欧尼亚"}};
}

// Follows the root view controller to the screen it presents modally; null when nothing is
// presented or the presented screen has been closed.
ViewController *presentedScreen(AppDelegate &app)
{
    return app.window()->rootViewController()->presentedViewController();
}
} // namespace

// Each test gets a fresh virtual clock, data folder, set of recording fakes, signed-out user and
// empty log from init; cleanup tears them down roughly in the reverse order.
class TestAppShell : public QObject
{
    Q_OBJECT

    std::optional<VirtualClock> clock;
    // Emplaced in init and reset in cleanup, so each test writes into its own folder.
    std::optional<TestDataFolder> folder;
    // Held by pointer so launch can replace it and cleanup can destroy the delegate, and with it
    // the window, before the services and clock go.
    std::unique_ptr<AppDelegate> app;
    // Lines the client sends to DebugLog during the current test, filled by the sink that init
    // installs.
    QStringList log;

    // These casts hold because init installs exactly these fake types before each test.
    RecordingPushClient *push() { return static_cast<RecordingPushClient *>(Services::push()); }
    FakeSocialClient *social() { return static_cast<FakeSocialClient *>(Services::social()); }
    FakeAnalytics *analytics() { return static_cast<FakeAnalytics *>(Services::analytics()); }

    // Launches with default client options and the given launch options; any launch failure ends
    // the whole run with qFatal, since every later check needs the window. The new delegate is
    // built before the assignment releases an earlier one.
    AppDelegate &launch(const QVariantMap &options = {})
    {
        app = std::make_unique<AppDelegate>();
        if (!app->didFinishLaunching({}, options))
            qFatal("launch failed");
        return *app;
    }

private slots:
    void initTestCase()
    {
        // The version that appVersionAndUpdateCheckAfterTenSeconds expects analytics to receive
        // ten seconds after launch.
        QCoreApplication::setApplicationVersion("2.6.1");
        // Makes the article screen that push handling presents an ItemScreen, whose title and data
        // pushHandling then checks.
        Storyboard::registerScreen("Main", "NewsDetailViewController", [] { return new ItemScreen; });
    }

    void init()
    {
        // The clock comes first so that everything made afterwards, services and delegate
        // included, runs on virtual time.
        clock.emplace();
        folder.emplace();
        Services::setPush(std::make_unique<RecordingPushClient>());
        Services::setSocial(std::make_unique<RecordingSocialClient>());
        Services::setAnalytics(std::make_unique<RecordingAnalytics>());
        // Cleared after the fakes are installed; only a launch records steps, and none has run
        // yet.
        launchSteps().clear();
        Services::setKeychain(std::make_unique<FakeKeychain>());
        // The shared user starts signed out with zero message counts, so badge, alias and refresh
        // tests begin from the same session.
        QXUser *user = QXUser::sharedInstance();
        user->setToken("");
        user->setUid("");
        user->setNewOrderMessageCount(0);
        user->setNewTaskMessageCount(0);
        log.clear();
        // Captures this; cleanup clears the sink before the fixture's next init replaces it.
        DebugLog::setSink([this](const QString &line) { log << line; });
    }

    void cleanup()
    {
        // The delegate and its window go first, while the services and the clock they may use
        // still exist.
        app.reset();
        clock->advance(1000); // lets closed alerts and finished screens go
        // The user reset comes after the clock advance, so deferred work from the test still sees
        // the test's session.
        QXUser::resetSharedInstance();
        Services::reset();
        DebugLog::setSink({});
        folder.reset();
        // The clock goes last, after everything that could have scheduled work on it.
        clock.reset();
    }

    // Launch sequence

    // The font, the URL cache and the services come first, in this order; the window is made last.
    void launchStepsRunInOrder()
    {
        // Both resets undo anything an earlier test left, so font=1 and cache=1 in the recorded
        // steps can only come from this launch.
        QApplication::setFont(QFont());
        ImageLoader::shared()->setDiskCacheFolder(QString());
        launch();
        const QStringList expected = {
            "analytics font=1 cache=1 window=0",
            "social font=1 cache=1 window=0",
            "push font=1 cache=1 window=0",
            "push registration font=1 cache=1 window=0",
        };
        // window=0 in all four entries shows the window is made only after push registration; each
        // flag at 1 shows font and cache are set before analytics, the first service.
        QCOMPARE(launchSteps(), expected);
        QVERIFY(app->window() && app->window()->isVisible());
    }

    void launchConfiguresTheClientsAndTheLook()
    {
        // A web host of its own shows that the launch reads the setting when it runs.
        Settings::setHost(Settings::Host::Web, QStringLiteral("http://127.0.0.1:1/launch-check"));
        // The host is set just for the launch and restored right after it, so later tests see the
        // default hosts; the redirect URL still equals the launch-time host, proving it was read
        // during launch.
        AppDelegate &app = launch();
        Settings::resetHosts();

        QVERIFY(analytics()->started);
        QCOMPARE(analytics()->appKey, Settings::serviceAppKey());

        const SocialClient::Configuration social = this->social()->configuration;
        QVERIFY(this->social()->configured);
        QVERIFY(!Settings::storeUrl().isEmpty());
        QCOMPARE(social.shareUrl, QUrl(Settings::storeUrl()));
        QCOMPARE(social.redirectUrl, QUrl(QStringLiteral("http://127.0.0.1:1/launch-check")));
        QCOMPARE(social.qqAppId, Settings::qqAppId());
        QVERIFY(social.qqWebSignIn);

        QVERIFY(push()->started);
        // Exactly one registration: the launch registers once.
        QCOMPARE(push()->registrations, 1);
        QCOMPARE(push()->registeredTypes, PushClient::Badge | PushClient::Sound | PushClient::Alert);
        QCOMPARE(push()->registeredCategories.size(), 1);
        const PushClient::NotificationCategory category = push()->registeredCategories.first();
        QCOMPARE(category.identifier, "category1");
        QCOMPARE(category.actions.size(), 2);
        QCOMPARE(category.actions[0].identifier, "action1_identifier");
        QCOMPARE(category.actions[0].title, "Accept");
        QVERIFY(category.actions[0].foreground);
        QCOMPARE(category.actions[1].identifier, "action2_identifier");
        QCOMPARE(category.actions[1].title, "Reject");
        QVERIFY(!category.actions[1].foreground);
        QVERIFY(category.actions[1].destructive && category.actions[1].authenticationRequired);
        // The client raises its own alert for payloads (see pushHandling), so the push client's
        // automatic alert stays off.
        QVERIFY(!push()->autoAlert);

        // Every bar of the client is dark with white bold 20 px titles, no hairline, light status bar.
        auto *tabs = qobject_cast<QXTabBarViewController *>(app.window()->rootViewController());
        QVERIFY(tabs);
        QVERIFY(app.window()->isVisible());
        // The news tab is the first tab; its navigation bar stands for every bar here.
        auto *news = qobject_cast<NavigationController *>(tabs->viewControllers().first());
        NavigationBar *bar = news->navigationBar();
        QCOMPARE(bar->barTintColor(), QColor(40, 32, 73));
        QCOMPARE(bar->tintColor(), QColor(Qt::white));
        QCOMPARE(bar->titleColor(), QColor(Qt::white));
        QVERIFY(bar->titleFont().bold());
        QCOMPARE(bar->titleFont().pixelSize(), 20);
        QVERIFY(bar->isShadowHidden());
        QVERIFY(!bar->isTranslucent());
        QCOMPARE(StatusBar::style(), StatusBar::Light);
        QVERIFY(QApplication::font().families().contains("Noto Sans CJK SC"));

        // Requests in flight show the network activity mark (the news tab's first load ends first).
        WAIT_VERIFY(!StatusBar::isNetworkActivityIndicatorVisible());
        NetworkActivityIndicator::instance().increment();
        QVERIFY(StatusBar::isNetworkActivityIndicatorVisible());
        NetworkActivityIndicator::instance().decrement();
        QVERIFY(!StatusBar::isNetworkActivityIndicatorVisible());

        // The shared client keeps no HTTP disk cache (the offline copy keeps answers); pictures go
        // through its access manager into the image cache of the data folder.
        QVERIFY(!APIClient::sharedClient()->networkAccessManager()->cache());
        QCOMPARE(ImageLoader::shared()->networkAccessManager(),
                 APIClient::sharedClient()->networkAccessManager());
        QVERIFY(ImageLoader::shared()->diskCacheFolder().startsWith(folder->path()));
    }

    // A second start on the same data folder brings the window back to the front.
    void secondStartRaisesTheWindow()
    {
        // Minimized and then hidden, so the activation must both show and restore the window.
        AppDelegate &app = launch();
        app.window()->showMinimized();
        app.window()->hide();
        // Emitted with the arguments a second start on the same data folder would hand over.
        emit push()->activationRequested({"--data-dir", folder->path()});
        QVERIFY(app.window()->isVisible());
        QVERIFY(!app.window()->isMinimized());
    }

    // The window shows the client's icon and is titled after the screen on top: the news tab first.
    void windowTitleFollowsTheTabOnTop()
    {
        // Fixes the application name, since the title is the top screen's title followed by " - "
        // and this name.
        QCoreApplication::setApplicationName(QStringLiteral("newsclient"));
        AppDelegate &delegate = launch();
        Window *window = delegate.window();
        QVERIFY(!window->windowIcon().isNull());
        // WAIT_COMPARE waits, since the title follows the top screen rather than being set during
        // launch.
        WAIT_COMPARE(window->windowTitle(), QStringLiteral("资讯 - newsclient"));
        auto *tabs = qobject_cast<QXTabBarViewController *>(window->rootViewController());
        QVERIFY(tabs);
        tabs->setSelectedIndex(1);
        WAIT_COMPARE(window->windowTitle(), QStringLiteral("图集 - newsclient"));

        // Screens pushed over a tab's first screen: the earn-points screen names itself by its bar's
        // title label; the cosplay album has no title, so the tab's is not kept either.
        tabs->setSelectedIndex(4);
        WAIT_COMPARE(window->windowTitle(), QStringLiteral("我的 - newsclient"));
        auto *mine = qobject_cast<NavigationController *>(tabs->selectedViewController());
        QVERIFY(mine);
        mine->pushViewController(Storyboard::instantiate("Main", "AdListViewController"), false);
        WAIT_COMPARE(window->windowTitle(), QStringLiteral("赛迅 + - newsclient"));
        mine->popViewControllerAnimated(false);
        WAIT_COMPARE(window->windowTitle(), QStringLiteral("我的 - newsclient"));
        tabs->setSelectedIndex(3);
        auto *more = qobject_cast<NavigationController *>(tabs->selectedViewController());
        QVERIFY(more);
        WAIT_COMPARE(window->windowTitle(), QStringLiteral("更多 - newsclient"));
        ViewController *album = Storyboard::instantiate("cos", "CosDetailViewController");
        album->bindData({{"aid", "4001"}, {"typechild", "cos"}});
        more->pushViewController(album, false);
        // With an untitled screen on top, the title is the application name alone, with no tab
        // title and no separator.
        WAIT_COMPARE(window->windowTitle(), QStringLiteral("newsclient"));
        more->popViewControllerAnimated(false);
        WAIT_COMPARE(window->windowTitle(), QStringLiteral("更多 - newsclient"));
    }

    // The window takes a phone size that fits the screen, or the one the command line names.
    void windowSizeFollowsTheScreenOrTheCommandLine()
    {
        // An explicit size from the command-line options is used as given, 414 by 736 here.
        app = std::make_unique<AppDelegate>();
        ClientOptions options;
        options.windowSize = QSize(414, 736);
        QVERIFY(app->didFinishLaunching(options));
        QCOMPARE(app->window()->size(), QSize(414, 736));
        // A second launch with default options replaces the delegate; its window takes the phone
        // size that Window computes for the primary screen's available space.
        launch();
        const QSize available = QGuiApplication::primaryScreen()->availableSize();
        QCOMPARE(app->window()->size(), Window::sizeForAvailableSpace(available));
        QVERIFY(app->window()->width() <= available.width() && app->window()->height() <= available.height());
    }

    // Advancing 9999 ms and then 1 ms pins the delay at exactly 10000 ms; the extra 60000 ms shows
    // the check runs once, not on a repeating timer.
    void appVersionAndUpdateCheckAfterTenSeconds()
    {
        launch();
        clock->advance(9999);
        QVERIFY(analytics()->appVersion.isEmpty());
        QCOMPARE(analytics()->updateChecks, 0);
        clock->advance(1);
        QCOMPARE(analytics()->appVersion, "2.6.1");
        QCOMPARE(analytics()->updateChecks, 1);
        clock->advance(60000);
        QCOMPARE(analytics()->updateChecks, 1);
    }

    // With a stored launch image the payload waits 4000 ms; without one it waits only for pending
    // zero-delay work.
    void launchPayloadWaitsForTheLaunchImage_data()
    {
        QTest::addColumn<bool>("imageShown");
        QTest::addColumn<int>("delay");
        QTest::newRow("launch image shown") << true << 4000;
        QTest::newRow("no launch image") << false << 0;
    }
    void launchPayloadWaitsForTheLaunchImage()
    {
        QFETCH(bool, imageShown);
        QFETCH(int, delay);
        if (imageShown) {
            // A launch picture stored by an earlier start.
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::red);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
            QVERIFY(PropertyList::writeFile(
                LaunchImageManager::storedPath(),
                QVariantMap{{"img", bytes}, {"url", ""}, {"imageUrl", "http://127.0.0.1:1/a.png"}}));
        }
        // The payload arrives in the launch options under the remote-notification key rather than
        // through the push client.
        launch({{AppDelegate::kLaunchOptionsRemoteNotificationKey, payload("news")}});
        QVERIFY(AlertView::visibleAlerts().isEmpty()); // never inside the launch itself
        if (delay > 0) {
            // One millisecond before the delay nothing is shown or received; the final millisecond
            // brings both the alert and the receipt.
            clock->advance(delay - 1);
            QVERIFY(AlertView::visibleAlerts().isEmpty());
            QVERIFY(push()->receipts.isEmpty());
            clock->advance(1);
        } else {
            // Runs only work that is already due, which is enough when no launch image delays the
            // payload.
            clock->flush();
        }
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        QCOMPARE(AlertView::visibleAlerts().first()->message(), "新版本英雄今日上线");
        QCOMPARE(push()->receipts.size(), 1);
        // Twenty more seconds bring no second receipt, so the launch payload is not handled again
        // later.
        clock->advance(20000);
        QCOMPARE(push()->receipts.size(), 1); // handled once
    }

    void launchWithoutPayloadShowsNothing()
    {
        // A launch option value that is not a map is ignored: five seconds later there is still no
        // alert or receipt.
        launch({{AppDelegate::kLaunchOptionsRemoteNotificationKey, "not a payload"}});
        clock->advance(5000);
        QVERIFY(AlertView::visibleAlerts().isEmpty());
        QVERIFY(push()->receipts.isEmpty());
    }

    void urlCallbacksGoToTheSocialClient()
    {
        AppDelegate &app = launch();
        const QUrl url("wx1234://oauth?code=abc");
        // openURL returns whatever the social client answers; both calls reach it, so openedUrls
        // ends up holding the URL twice.
        QVERIFY(!app.openURL(url));
        social()->handlesUrls = true;
        QVERIFY(app.openURL(url));
        QCOMPARE(social()->openedUrls, QList<QUrl>({url, url}));
    }

    // Tabs

    void tabsInOrderAroundRegisteredScreensOrPlaceholders()
    {
        // Registered before the tab bar is built, so the shop tab's root comes from this factory
        // while the other tabs get their own registered screens.
        Storyboard::registerScreen("Main", "ShopViewController", [] {
            auto *shop = new ViewController;
            shop->setTitle("shop from the registry");
            return shop;
        });
        QXTabBarViewController tabs;
        // Calling view() loads the controller, which builds its five tabs.
        tabs.view();
        const QStringList titles{"资讯", "图集", "商城", "更多", "我的"};
        QCOMPARE(tabs.viewControllers().size(), titles.size());
        for (int i = 0; i < titles.size(); ++i) {
            auto *navigation = qobject_cast<QXNavigationController *>(tabs.viewControllers()[i]);
            QVERIFY(navigation);
            TabBarItem *item = navigation->tabBarItem();
            QCOMPARE(item->title(), titles[i]);
            QCOMPARE(item->renderingMode(), TabBarItem::AlwaysOriginal);
            QVERIFY(!item->image().isNull() && !item->selectedImage().isNull());
            ViewController *root = navigation->viewControllers().first();
            if (titles[i] == "商城") {
                QCOMPARE(root->title(), "shop from the registry");
                QCOMPARE(root->storyboardIdentifier(), "ShopViewController");
            } else if (titles[i] == "资讯") {
                QCOMPARE(root->storyboardIdentifier(), "NewsIndexViewController");
            } else if (titles[i] == "图集") {
                QCOMPARE(root->storyboardIdentifier(), "CosIndexViewController");
            } else if (titles[i] == "更多") {
                QCOMPARE(root->storyboardIdentifier(), "MoreIndexViewController");
            } else if (titles[i] == "我的") {
                QCOMPARE(root->storyboardIdentifier(), "MineViewController");
            } else {
                QVERIFY(qobject_cast<PlaceholderViewController *>(root));
                QCOMPARE(root->title(), titles[i]);
            }
        }
        QCOMPARE(tabs.tabBar()->barTintColor(), QColor(Qt::white));
        // White tab bar with the selected tint 237, 92, 41; the first tab is selected.
        QCOMPARE(tabs.tabBar()->tintColor(), QColor(237, 92, 41));
        QCOMPARE(tabs.selectedIndex(), 0);
    }

    void badgeOfTheLastTabFollowsTheCounts()
    {
        QXUser *user = QXUser::sharedInstance();
        user->setToken("t0ken");          // badges follow the session: signed in
        // Only sets made while the tab bar observes the user count, so the badge stays empty until
        // the next set.
        user->setNewOrderMessageCount(4); // held before the tab bar observes: not shown
        QXTabBarViewController tabs;
        tabs.view();
        TabBarItem *mine = tabs.viewControllers().last()->tabBarItem();
        QCOMPARE(mine->badgeValue(), QString());

        user->setNewOrderMessageCount(2);
        QCOMPARE(mine->badgeValue(), "2");
        user->setNewTaskMessageCount(3);
        // The badge shows the sum of both counts: 2 orders plus 3 tasks give "5".
        QCOMPARE(mine->badgeValue(), "5");
        for (int i = 0; i < tabs.viewControllers().size() - 1; ++i)
            QCOMPARE(tabs.viewControllers()[i]->tabBarItem()->badgeValue(), QString());
        user->setNewTaskMessageCount(3); // every set counts, also without a change
        QCOMPARE(mine->badgeValue(), "5");
        user->setNewOrderMessageCount(0);
        // With orders at 0 and tasks still 3 the badge shows "3"; a sum of 0 clears it.
        QCOMPARE(mine->badgeValue(), "3");
        user->setNewTaskMessageCount(0);
        QCOMPARE(mine->badgeValue(), QString());
        user->setNewOrderMessageCount(120);
        QCOMPARE(mine->badgeValue(), "120");
        // Counts read from a service may be anything: a sum past the range stays at its end.
        user->setNewOrderMessageCount(std::numeric_limits<qint64>::max());
        user->setNewTaskMessageCount(1);
        QCOMPARE(mine->badgeValue(), QString::number(std::numeric_limits<qint64>::max()));
        user->setNewOrderMessageCount(std::numeric_limits<qint64>::min());
        user->setNewTaskMessageCount(-1);
        QCOMPARE(mine->badgeValue(), QString::number(std::numeric_limits<qint64>::min()));
        // Signed out, the counts show no badge.
        user->setToken(QString());
        user->setNewOrderMessageCount(2);
        QCOMPARE(mine->badgeValue(), QString());
        user->setNewOrderMessageCount(0);
        user->setNewTaskMessageCount(0);
    }

    void embeddingSegueFillsTheSource()
    {
        // Registers a segue named "embed" for the EmbeddingSource screen, making a plain
        // ViewController and performing it with AAAConsitionalSegue's performer.
        Storyboard::registerSegue(
            "EmbeddingSource", "embed", [] { return new ViewController; }, AAAConsitionalSegue::performer());
        // A 320 by 568 window, so the source view has a real size for the child view to fill.
        Window window(QSize(320, 568));
        auto *source = new EmbeddingSource;
        window.setRootViewController(new QXNavigationController(source));
        window.show();
        QVERIFY(source->performSegueWithIdentifier("embed"));
        QCOMPARE(source->childViewControllers().size(), 1);
        ViewController *child = source->childViewControllers().first();
        // The embedded child's view is placed inside the source view at its origin with the
        // source's full size and counts as on screen.
        QCOMPARE(child->view()->parentWidget(), source->view());
        QCOMPARE(child->view()->geometry(), QRect(QPoint(0, 0), source->view()->size()));
        QVERIFY(child->isOnScreen());
    }

    // Push registration

    void deviceTokenStoredAsLowerCaseHex()
    {
        AppDelegate &app = launch();
        QByteArray token;
        // Byte i is i*8: 0x00, 0x08 and so on up to 0xf8, covering both leading zeros and high
        // bytes.
        for (int i = 0; i < 32; ++i)
            token.append(char(i * 8)); // 00 08 10 ... f8: leading zeros and high bytes
        app.didRegisterForRemoteNotifications(token);
        QCOMPARE(push()->deviceTokens, QList<QByteArray>{token});
        const QString expected = QString::fromLatin1(token.toHex());
        // 32 bytes give 64 hex digits, two per byte.
        QCOMPARE(expected.size(), 64);
        QCOMPARE(UserDefaults::standard().stringForKey("device_token"), expected);
        // Written to disk at once.
        UserDefaults::resetStandard();
        QCOMPARE(UserDefaults::standard().stringForKey("device_token"), expected);
        QCOMPARE(expected, expected.toLower());
    }

    void tokenRegistersAnAliasOnlyWhenSignedIn()
    {
        AppDelegate &app = launch();
        // Registration completes while signed out: the token is stored, 32 bytes of 0x01 becoming
        // "01" repeated 32 times, but no alias is set.
        push()->completeRegistration(QByteArray(32, '\x01'));
        QVERIFY(push()->aliases.isEmpty());
        QCOMPARE(UserDefaults::standard().stringForKey("device_token"), QString("01").repeated(32));

        // A sign-in later in the run registers nothing by itself.
        QXUser::sharedInstance()->setToken("t0ken");
        QXUser::sharedInstance()->setUid("12");
        QVERIFY(push()->aliases.isEmpty());

        // This token report comes while signed in, so it adds one alias: the uid "12" under the
        // alias type "uid".
        app.didRegisterForRemoteNotifications(QByteArray(32, '\x02'));
        QCOMPARE(push()->aliases.size(), 1);
        QCOMPARE(push()->aliases.first(), qMakePair(QString("12"), QString("uid")));
    }

    void registrationFailureIsLoggedOnly()
    {
        launch();
        // A failed registration writes one log line carrying the error text and the boxed log
        // frame, and stores no device token.
        push()->failRegistration("no channel");
        QCOMPARE(log.size(), 1);
        QVERIFY(log.first().contains("error:no channel"));
        QVERIFY(log.first().contains("┏"));
        QVERIFY(!UserDefaults::standard().contains("device_token"));
    }

    // Push payloads

    // An "orderMessage" payload refreshes the points and the message counts of a signed-in session
    // and sends nothing for a signed-out one: the portal's request log shows the two refreshes, both
    // for the signed-in user, once the same payload came first while nobody was signed in.
    void orderMessageRefreshesOnlyASignedInSession()
    {
        // A local portal server whose request log shows the refresh requests the client sends.
        PortalFixture portal;
        QVERIFY(portal.isRunning());
        launch();
        // Lets the launch's own first requests run before any refresh is counted.
        clock->advance(1000);
        // Collects, for each request whose "class" query value is one of the two refresh kinds,
        // the user id it carried, so the list shows how many refreshes went out and for whom.
        auto refreshes = [&portal] {
            QList<QString> users;
            for (const Portal::Request &request : portal->requests()) {
                QString uid;
                bool refresh = false;
                for (const auto &[key, value] : request.query) {
                    if (key == "class" && (value == "point" || value == "umeng"))
                        refresh = true;
                    if (key == "userid" || key == "uid")
                        uid = value;
                }
                if (refresh)
                    users << uid;
            }
            return users;
        };
        QVERIFY(refreshes().isEmpty());

        // Received while signed out: nothing is sent for it.
        push()->receive(payload("orderMessage"));
        // Signing in refreshes by itself (points and counts); the payload's refresh comes after.
        QXUser::sharedInstance()->setToken("t0ken");
        QXUser::sharedInstance()->setUid("12");
        // Signing in sends two refreshes by itself; the wait also lets all requests finish before
        // the payload arrives.
        WAIT_VERIFY(refreshes().size() >= 2 && !NetworkActivityIndicator::instance().isActive());
        push()->receive(payload("orderMessage"));

        // The payload adds two more refreshes, giving four, each for uid "12"; none came from the
        // signed-out payload.
        WAIT_VERIFY(refreshes().size() >= 4 && !NetworkActivityIndicator::instance().isActive());
        QCOMPARE(refreshes(), QList<QString>(4, "12"));
    }

    // tap is the button index to press, 1 for the confirm button and 0 for the cancel one, and -1
    // for payload types that raise no alert.
    void pushHandling_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("alert");
        QTest::addColumn<int>("tap");
        QTest::addColumn<bool>("clickAndScreen");

        QTest::newRow("news, 现在查看") << "news" << true << 1 << true;
        QTest::newRow("news, 不了") << "news" << true << 0 << false;
        QTest::newRow("garrison, 现在查看") << "garrison" << true << 1 << false;
        QTest::newRow("garrison, 不了") << "garrison" << true << 0 << false;
        QTest::newRow("orderMessage") << "orderMessage" << false << -1 << false;
        QTest::newRow("other type") << "coupon" << false << -1 << false;
        QTest::newRow("no type") << "" << false << -1 << false;
    }
    void pushHandling()
    {
        QFETCH(QString, type);
        QFETCH(bool, alert);
        QFETCH(int, tap);
        QFETCH(bool, clickAndScreen);
        AppDelegate &app = launch();
        clock->advance(1000);
        QVariantMap message = payload(type);
        // The "no type" row removes the key entirely instead of sending an empty type.
        if (type.isEmpty())
            message.remove("NotificationType");
        push()->receive(message);

        // The receipt comes last, after the alert is up.
        QCOMPARE(push()->receipts, QList<QVariantMap>{message});
        // The alert count recorded at receipt shows the alert was already up when the client
        // reported the payload.
        QCOMPARE(push()->alertsAtReceipt, QList<int>{alert ? 1 : 0});
        QCOMPARE(AlertView::visibleAlerts().size(), alert ? 1 : 0);
        if (alert) {
            AlertView *shown = AlertView::visibleAlerts().first();
            QCOMPARE(shown->title(), "提示");
            QCOMPARE(shown->message(), "新版本英雄今日上线");
            QCOMPARE(shown->buttonTitles(), QStringList({"不了", "现在查看"}));
            QCOMPARE(shown->cancelButtonIndex(), 0);
            // Tapping closes the alert; the advance lets it go before the presented screen is
            // checked.
            shown->tapButton(tap);
            clock->advance(1000);
            QVERIFY(AlertView::visibleAlerts().isEmpty());
        }
        QCOMPARE(push()->clicks, clickAndScreen ? QList<QVariantMap>{message} : QList<QVariantMap>{});
        // Only confirming a news alert presents a screen: a navigation controller whose top screen
        // is bound to the whole payload and titled with its "title".
        ViewController *presented = presentedScreen(app);
        QCOMPARE(presented != nullptr, clickAndScreen);
        if (clickAndScreen) {
            auto *navigation = qobject_cast<QXNavigationController *>(presented);
            QVERIFY(navigation);
            auto *screen = qobject_cast<PlaceholderViewController *>(navigation->topViewController());
            QVERIFY(screen);
            QCOMPARE(screen->title(), "英雄上线");
            QCOMPARE(screen->data(), message);
            BarButtonItem *close = screen->navigationItem()->leftBarButtonItem();
            QVERIFY(close);
            QCOMPARE(close->title(), "关闭");
            // The left close button dismisses the presented screen, leaving nothing presented
            // after the advance.
            close->trigger();
            clock->advance(1000);
            QVERIFY(!presentedScreen(app));
        }
        // Confirming a garrison alert only logs that no crew-task screen exists and presents
        // nothing.
        if (type == "garrison" && tap == 1)
            QVERIFY(log.contains("remote notification: no crew-task screen"));
        QCOMPARE(push()->receipts.size(), 1);
        QVERIFY(app.window()->isVisible()); // a garrison confirmation never ends the client
    }

    void pushLogsOnlyTheType()
    {
        launch();
        // The log names only the payload type; no line may contain the alert text, the item id or
        // the title.
        push()->receive(payload("news"));
        QVERIFY(log.contains("remote notification: news"));
        for (const QString &line : std::as_const(log)) {
            QVERIFY2(!line.contains("新版本") && !line.contains("1024") && !line.contains("英雄上线"),
                     qPrintable(line));
        }
    }

    void badPayloadValuesDoNotBreakTheAlert()
    {
        launch();
        // "aps" is not a map and "title" is a number: the alert still shows, with an empty
        // message.
        QVariantMap message{{"NotificationType", "news"}, {"aps", "not a dictionary"}, {"title", 42}};
        push()->receive(message);
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        QCOMPARE(AlertView::visibleAlerts().first()->message(), QString());
        // Confirming still presents the article screen, with an empty title, since a non-string
        // title is dropped.
        AlertView::visibleAlerts().first()->tapButton(1);
        clock->advance(1000);
        auto *navigation = qobject_cast<QXNavigationController *>(presentedScreen(*app));
        QVERIFY(navigation);
        QCOMPARE(navigation->topViewController()->title(), QString());
    }

    void newsItemKeepsOnlyWebURLs_data()
    {
        QTest::addColumn<QVariant>("url");
        QTest::addColumn<bool>("kept");
        // Only http and https URLs with a host are kept, the scheme matched in any case; other
        // schemes, a missing host, empty text and non-string values are dropped.
        QTest::newRow("http") << QVariant("http://127.0.0.1:8809/news/1024.html") << true;
        QTest::newRow("https") << QVariant("HTTPS://example.com/a") << true;
        QTest::newRow("file") << QVariant("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QVariant("javascript:alert(1)") << false;
        QTest::newRow("no host") << QVariant("http:///path") << false;
        QTest::newRow("empty") << QVariant("") << false;
        QTest::newRow("number") << QVariant(7) << false;
        QTest::newRow("null") << QVariant::fromValue(nullptr) << false;
    }
    void newsItemKeepsOnlyWebURLs()
    {
        QFETCH(QVariant, url);
        QFETCH(bool, kept);
        QVariantMap message = payload("news");
        message.insert("url", url);
        // newsItemFromPayload keeps "url" only for the kept rows, and every other key of the
        // payload comes back unchanged.
        const QVariantMap item = AppDelegate::newsItemFromPayload(message);
        QCOMPARE(item.contains("url"), kept);
        message.remove("url");
        QVariantMap rest = item;
        rest.remove("url");
        QCOMPARE(rest, message);
    }
};

QTEST_MAIN(TestAppShell)
#include "tst_app_shell.moc"
