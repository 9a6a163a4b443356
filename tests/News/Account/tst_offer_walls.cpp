// The earn-points screen against the stand-in portal over real HTTP: the set-up and the two offer walls'
// lists, the signature the WAPS wall checks, the channel and answer tables, the rows and their rewards,
// the task card and its link, the login prompt and a change of user, answers for a former user, and
// what the failures write to the log.
#include "Account/AdListViewController.h"
#include "Account/AdManager.h"
#include "Account/MoPanCell.h"
#include "Account/OfferWallLoader.h"
#include "Account/TaskHeader.h"
#include "Account/TaskView.h"
#include "Account/WAPSCell.h"
#include "Common/APICache.h"
#include "Common/APIClient.h"
#include "Common/EWPullToRefreshView.h"
#include "Common/JVPopWindow.h"
#include "Common/QXUser.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "Common/UIViewController+Additional.h"
#include "DesktopUrlRecorder.h"
#include "LogCapture.h"
#include "OfferWallService.h"
#include "PointsService.h"
#include "PortalFixture.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"
#include "Wait.h"

#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Network/ImageLoader.h"
#include "Services/FakeDeviceInfo.h"
#include "Services/FakeKeychain.h"
#include "Services/Services.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "UI/ScrollView.h"
#include "UI/TableView.h"
#include "UI/ViewTag.h"
#include "UI/Window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <optional>

namespace {
using namespace ScreenTestHelpers;

// The uid the portal answers with both walls enabled and a scale of 10.
const QString kUid = QStringLiteral("10086");
// The set-up request: path and class query together, used as the key for portal failures and
// custom answers.
const QString kSetUp = QStringLiteral("/data.ashx?class=initialize");
const QString kWaps = QStringLiteral("/ios/app/api");
const QString kMoPan = QStringLiteral("/sec/getAd.jsp");

// Serializes either an array or an object. Any other JSON value goes through toObject, which
// yields an empty object, so it serializes as "{}".
QByteArray json(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson()
                           : QJsonDocument(value.toObject()).toJson();
}

// Builds a successful set-up answer (code 1) with the given channel list. scale defaults to 10. An
// undefined QJsonValue leaves scale out, and a string passes it as text: setUpBody("万普", "0.5")
// yields the tag "10086,0.50".
QByteArray setUpBody(const QString &channels, const QJsonValue &scale = 10)
{
    QJsonObject data{{"money", "积分"}, {"channels", channels}, {"ip", "10.1.2.3"}};
    if (!scale.isUndefined())
        data.insert("scale", scale);
    return json(QJsonObject{{"code", 1}, {"msg", ""}, {"data", data}});
}

// Unchecked downcast; it holds because initTestCase installs a FakeDeviceInfo once for the whole
// run.
FakeDeviceInfo *device()
{
    return static_cast<FakeDeviceInfo *>(Services::deviceInfo());
}
} // namespace

// Each test gets a fresh clock, data folder, portal with delays on the virtual clock, keychain,
// image cache folder, user singleton and AdManager state. AdListViewController screens are pushed
// onto a NavigationController whose root is a plain ViewController.
class TestOfferWalls : public QObject
{
    Q_OBJECT

    std::optional<VirtualClock> clock;
    std::optional<TestDataFolder> folder;
    std::optional<PortalFixture> portal;
    std::optional<Window> window;
    NavigationController *navigation = nullptr;

    Portal &stand() { return portal->portal(); }
    // Waits until no request is in flight. If an answer is held on the virtual clock, it waits in
    // vain until the clock advances.
    void settle() { WAIT_VERIFY(inFlight() == 0); }

    int requestsTo(Portal::Service service, const QString &path)
    {
        return int(stand().requests(service, path).size());
    }
    // Counts only set-up requests: /data.ashx requests whose class is "initialize". Other requests
    // to the same path, such as check-in, are ignored. The bool comparison adds 0 or 1.
    int setUps()
    {
        int count = 0;
        for (const Portal::Request &request : stand().requests(Portal::Service::Points, "/data.ashx"))
            count += request.queryValue("class") == "initialize";
        return count;
    }

    // A signed-in session of the user (its sign-in refresh and check-in run against the portal).
    void signIn(const QString &uid)
    {
        // Setting the token and then the uid starts the user's sign-in work against the portal.
        // The settle, 1100 ms advance, settle sequence lets the request, then the timer-driven
        // check-in and its request, finish.
        QXUser *user = QXUser::sharedInstance();
        user->setToken(QStringLiteral("t0ken"));
        user->setUid(uid);
        settle();
        clock->advance(1100);
        settle();
    }

    // wait: lets every request end (not while an answer waits on the virtual clock).
    AdListViewController *open(bool wait = true)
    {
        // Pushes without animation and touches view() so the view loads and its loading starts at
        // once. Pass wait = false when an answer is held on the virtual clock, since settle would
        // not return.
        auto *screen = new AdListViewController;
        navigation->pushViewController(screen, false);
        screen->view();
        if (wait)
            settle();
        return screen;
    }

    // The table's own row, scrolled on screen.
    template <typename Cell> Cell *cell(AdListViewController *screen, int section, int row)
    {
        // Scrolls the row into view first, so the table has a cell for it. The result is null if
        // the row's cell is not of type Cell.
        TableView *table = screen->tableView();
        table->scrollToRowAtIndexPath(IndexPath{section, row}, TableView::ScrollPosition::None, false);
        return qobject_cast<Cell *>(table->cellForRowAtIndexPath(IndexPath{section, row}));
    }

    bool promptShown(AdListViewController *screen)
    {
        // The sign-in prompt is recognised by the empty-view tag inside the screen's view.
        return ViewTag::find(screen->view(), ScreenCover::kEmptyViewTag) != nullptr;
    }

private slots:
    // The device profile is built on first use from whatever device info is installed then, so the
    // fake is installed once, before any test, and never replaced.
    void initTestCase()
    {
        // The device profile is made once, from the device information in place at its first use.
        Services::setDeviceInfo(std::make_unique<FakeDeviceInfo>());
    }

    void init()
    {
        clock.emplace();
        folder.emplace();
        portal.emplace();
        QVERIFY(portal->isRunning());
        // Makes portal delays run on the virtual clock, so a test decides when a delayed answer is
        // released.
        portal->delayOnVirtualClock();
        Services::setKeychain(std::make_unique<FakeKeychain>());
        // The task icons are cached in this test's data folder.
        ImageLoader::shared()->setDiskCacheFolder(folder->path() + "/images");
        QXUser::resetSharedInstance();
        *AdManager::sharedInstance() = AdManager();
        window.emplace();
        // A plain root controller gives pushed screens something to sit on, so open() can push
        // onto an existing stack.
        navigation = new NavigationController(new ViewController);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }

    // Hides the shared pop window (the task card's host), lets timers and requests finish, and
    // destroys the window before the user reset. The 3000 ms advance lets timers started by the
    // reset run before the queued deletes are flushed and the portal is torn down.
    void cleanup()
    {
        JVPopWindow::sharedWindow()->hide();
        clock->advance(1000);
        settle();
        window.reset();
        QXUser::resetSharedInstance();
        clock->advance(3000);
        flushDeletes();
        portal.reset();
        folder.reset();
        clock.reset();
    }

    // --- requests

    void loadsBothWallsForTheSignedInUser()
    {
        signIn(kUid);
        AdListViewController *screen = open();
        QVERIFY(!promptShown(screen));

        const QList<Portal::Request> setUp = stand().requests(Portal::Service::Points, "/data.ashx");
        const auto initialize = std::find_if(setUp.begin(), setUp.end(), [](const Portal::Request &request) {
            return request.queryValue("class") == "initialize";
        });
        QVERIFY(initialize != setUp.end());
        QCOMPARE(initialize->queryValue("userid"), kUid);
        // The set-up request carries the user id and the channel name.
        QCOMPARE(initialize->queryValue("channel"), QString("英雄联盟"));

        QCOMPARE(AdManager::sharedInstance()->pointScale, 10.0f);
        QCOMPARE(AdManager::sharedInstance()->ipAddress, QString("127.0.0.1"));
        // The user tag is the uid and the scale with two decimals: "10086" and 10 give
        // "10086,10.00". The same tag goes to WAPS as "uid" and to MoPan as "Param0".
        QCOMPARE(screen->userTag(), QString("10086,10.00"));

        // WAPS: every field, signed; the wall checked the signature and answered its tasks.
        const QList<Portal::Request> waps = stand().requests(Portal::Service::Waps, kWaps);
        QCOMPARE(waps.size(), 1);
        const Portal::Request &wall = waps.first();
        // The sorted names must equal this list exactly, so the request has all 14 fields and no
        // others, in any order.
        const QStringList names{"app_id", "appid",    "client_ip",  "device_name", "device_type",
                                "f",      "idfa",     "isSearch",   "key",         "mac",
                                "net",    "openudid", "os_version", "uid"};
        QStringList sent;
        for (const auto &item : wall.query)
            sent << item.first;
        sent.sort();
        QCOMPARE(sent, names);
        QCOMPARE(wall.queryValue("app_id"), Settings::wapsAppId());
        QCOMPARE(wall.queryValue("uid"), QString("10086,10.00"));
        QCOMPARE(wall.queryValue("client_ip"), QString("127.0.0.1"));
        // The MAC is the fixed value 020000000000 and the IDFA is sent empty.
        QCOMPARE(wall.queryValue("mac"), QString("020000000000"));
        QCOMPARE(wall.queryValue("idfa"), QString());
        QCOMPARE(wall.queryValue("openudid"), device()->deviceId);
        QCOMPARE(wall.queryValue("device_type"), device()->modelText);
        QCOMPARE(wall.queryValue("device_name"), device()->hardwareNameText);
        QCOMPARE(wall.queryValue("f"), QString("1"));
        QCOMPARE(wall.queryValue("isSearch"), QString("0"));
        QVERIFY(QStringList({"wifi", "3G"}).contains(wall.queryValue("net")));
        // The key must equal the signature recomputed from the very pairs that were sent.
        QCOMPARE(wall.queryValue("key"), OfferWallService::wapsKey(wall.query));

        // MoPan: its fields, the tag in "Param0".
        const QList<Portal::Request> mopan = stand().requests(Portal::Service::MoPan, kMoPan);
        QCOMPARE(mopan.size(), 1);
        const Portal::Request &other = mopan.first();
        QCOMPARE(other.queryValue("Param0"), QString("10086,10.00"));
        QCOMPARE(other.queryValue("Productid"), Settings::mopanProduct());
        QCOMPARE(other.queryValue("Bundleid"), Settings::bundleId());
        QCOMPARE(other.queryValue("Mac"), QString("020000000000"));
        QCOMPARE(other.queryValue("Idfv"), device()->vendorId);
        QCOMPARE(other.queryValue("Openudid"), device()->deviceId);
        QCOMPARE(other.queryValue("Idfa"), QString());

        TableView *table = screen->tableView();
        // Four sections: WAPS rows in section 0 (12 from the portal), MoPan rows in section 2 (6),
        // and sections 1 and 3 empty.
        QCOMPARE(table->numberOfSections(), 4);
        QCOMPARE(table->numberOfRowsInSection(0), 12);
        QCOMPARE(table->numberOfRowsInSection(1), 0);
        QCOMPARE(table->numberOfRowsInSection(2), 6);
        QCOMPARE(table->numberOfRowsInSection(3), 0);
    }

    void wallRefusesATamperedSignature()
    {
        signIn(kUid);
        open();
        // The signed pairs changed after signing: the wall refuses the request.
        QVariantMap parameters = OfferWallLoader::wapsParameters(QStringLiteral("10086,10.00"));
        parameters.insert(QStringLiteral("uid"), QStringLiteral("10010,10.00"));
        std::optional<int> status;
        APIClient::sharedClient()->GET(
            Settings::host(Settings::Host::Waps) + kWaps, parameters,
            [&](HTTPTask *, const QJsonValue &) { status = 200; },
            [&](HTTPTask *, const HTTPError &error) { status = error.httpStatus; },
            APIClient::NoOfflineFallback | APIClient::NotStored);
        WAIT_VERIFY(status.has_value());
        QCOMPARE(*status, 400);
    }

    // setUp is either the portal's own answer for uid or a custom one. earlier holds AdManager's
    // channels before the load. waps and mopan count the requests each wall gets, and tag is the
    // expected user tag. Empty channels keep the earlier walls, code 0 clears the tag and loads
    // nothing, "有米" loads nothing, and only whole names match: "万普2" and "磨 盘" load no wall.
    void channels_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QByteArray>("setUp"); // empty: the portal's own answer for the user
        QTest::addColumn<QStringList>("earlier");
        QTest::addColumn<int>("waps");
        QTest::addColumn<int>("mopan");
        QTest::addColumn<QString>("tag");
        QTest::newRow("both") << kUid << QByteArray() << QStringList() << 1 << 1 << "10086,10.00";
        QTest::newRow("no scale") << QString(PointsService::NoScaleUid) << QByteArray() << QStringList() << 1
                                  << 1 << "20001,0.00";
        QTest::newRow("unknown wall") << QString(PointsService::UnknownChannelUid) << QByteArray()
                                      << QStringList() << 0 << 0 << "20002,10.00";
        QTest::newRow("empty keeps the earlier walls")
            << QString(PointsService::NoChannelsUid) << QByteArray() << QStringList{"磨盘"} << 0 << 1
            << "20003,10.00";
        QTest::newRow("empty, none before") << QString(PointsService::NoChannelsUid) << QByteArray()
                                            << QStringList() << 0 << 0 << "20003,10.00";
        QTest::newRow("code 0") << QString(PointsService::RefusedWallsUid) << QByteArray()
                                << QStringList{"万普"} << 0 << 0 << "";
        QTest::newRow("有米 loads nothing")
            << kUid << setUpBody("有米") << QStringList() << 0 << 0 << "10086,10.00";
        QTest::newRow("whole names only")
            << kUid << setUpBody("万普2,磨 盘") << QStringList() << 0 << 0 << "10086,10.00";
        QTest::newRow("WAPS only, scale as text")
            << kUid << setUpBody("万普", "0.5") << QStringList() << 1 << 0 << "10086,0.50";
    }

    void channels()
    {
        QFETCH(QString, uid);
        QFETCH(QByteArray, setUp);
        QFETCH(QStringList, earlier);
        QFETCH(int, waps);
        QFETCH(int, mopan);
        QFETCH(QString, tag);
        AdManager::sharedInstance()->channels = earlier;
        // A custom set-up answer is installed only when the row supplies one.
        if (!setUp.isEmpty())
            stand().setFailure(kSetUp, Portal::Failure::custom(setUp));
        signIn(uid);
        AdListViewController *screen = open();
        QCOMPARE(setUps(), 1);
        QCOMPARE(requestsTo(Portal::Service::Waps, kWaps), waps);
        QCOMPARE(requestsTo(Portal::Service::MoPan, kMoPan), mopan);
        QCOMPARE(screen->userTag(), tag);
        // When a tag exists and WAPS was asked, the uid sent to WAPS is that tag.
        if (!tag.isEmpty() && waps)
            QCOMPARE(stand().requests(Portal::Service::Waps, kWaps).first().queryValue("uid"), tag);
    }

    // After the first load's 12 and 6 rows, a refresh answers with these bodies. Only JSON objects
    // become rows. The WAPS list is replaced whenever it answers, even with a non-array: "{}"
    // gives 0 rows. The MoPan list is replaced only when iosWallAd is an array; otherwise its 6
    // rows stay. In "mixed arrays", 2 of the 7 WAPS items and 2 of the 5 MoPan items are objects,
    // so 2 and 2.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("wapsAnswer");
        QTest::addColumn<QByteArray>("mopanAnswer");
        QTest::addColumn<int>("wapsRows");
        QTest::addColumn<int>("mopanRows");
        // The first load lists 12 and 6 tasks; the rows after a second load with these answers.
        QTest::newRow("empty objects") << QByteArray("{}") << QByteArray("{}") << 0 << 6;
        QTest::newRow("empty arrays") << QByteArray("[]") << QByteArray(R"({"iosWallAd":[]})") << 0 << 0;
        QTest::newRow("mixed arrays")
            << QByteArray(R"([1,"a",null,[],{"app_name":"x"},true,{}])")
            << QByteArray(R"({"iosWallAd":[{"title":"t"},3,"x",null,{}]})") << 2 << 2;
        QTest::newRow("WAPS not an array, MoPan without iosWallAd")
            << QByteArray(R"({"list":[{"app_name":"x"}]})") << QByteArray(R"([{"title":"t"}])") << 0 << 6;
        QTest::newRow("iosWallAd not an array") << QByteArray(R"([{"points":null,"app_name":null}])")
                                                << QByteArray(R"({"iosWallAd":{"title":"t"}})") << 1 << 6;
    }

    void answers()
    {
        QFETCH(QByteArray, wapsAnswer);
        QFETCH(QByteArray, mopanAnswer);
        QFETCH(int, wapsRows);
        QFETCH(int, mopanRows);
        signIn(kUid);
        AdListViewController *screen = open();
        QCOMPARE(screen->wapsList().size(), 12);
        QCOMPARE(screen->mopanList().size(), 6);
        stand().setFailure(kWaps, Portal::Failure::custom(wapsAnswer));
        stand().setFailure(kMoPan, Portal::Failure::custom(mopanAnswer));
        // A refresh runs the whole load again, so the custom wall answers are used.
        screen->pullToRefresh();
        settle();
        QCOMPARE(screen->wapsList().size(), wapsRows);
        QCOMPARE(screen->mopanList().size(), mopanRows);
        TableView *table = screen->tableView();
        QCOMPARE(table->numberOfRowsInSection(0), wapsRows);
        QCOMPARE(table->numberOfRowsInSection(2), mopanRows);
        // Every row binds, whatever its keys hold.
        for (int row = 0; row < wapsRows; ++row)
            QVERIFY(cell<WAPSCell>(screen, 0, row));
        for (int row = 0; row < mopanRows; ++row)
            QVERIFY(cell<MoPanCell>(screen, 2, row));
    }

    // After a set-up failure on refresh, one set-up request is made and no wall is asked. The
    // lists, tag and scale keep their earlier values, and the pull-to-refresh view returns to
    // Stopped.
    void failedSetUpKeepsEverythingAndStoresNothing()
    {
        signIn(kUid);
        AdListViewController *screen = open();
        const QVariantList waps = screen->wapsList();
        stand().clearRequests();
        stand().setFailure(kSetUp, Portal::Failure::serverError());
        screen->pullToRefresh();
        settle();
        QCOMPARE(setUps(), 1);
        QCOMPARE(requestsTo(Portal::Service::Waps, kWaps), 0);
        QCOMPARE(screen->wapsList(), waps);
        QCOMPARE(screen->mopanList().size(), 6);
        QCOMPARE(screen->userTag(), QString("10086,10.00"));
        QCOMPARE(AdManager::sharedInstance()->pointScale, 10.0f);
        QCOMPARE(PullToRefresh::pullToRefreshView(screen->tableView())->state(),
                 uint(EWPullToRefreshView::Stopped));

        // No set-up answer is kept anywhere to stand in for a later failure.
        APICache::waitForWrites(); // the offline cache's writer is idle: its files stay as they are
        QCOMPARE(TestDataFolder::filesHolding(folder->path(), "class=initialize"), QStringList());
    }

    // --- rows and the card

    void rowsAndCardShowTheRewards()
    {
        signIn(kUid);
        AdListViewController *screen = open();

        // Task 1: "points" 5, scale 10.
        WAPSCell *first = cell<WAPSCell>(screen, 0, 0);
        QVERIFY(first);
        QCOMPARE(first->titleLabel()->text(), QString("英雄学院"));
        QCOMPARE(first->pointsLabel()->text(), QString("奖励: 50积分"));
        QCOMPARE(first->pointsLabel()->colouredStart(), 4);
        QCOMPARE(first->pointsLabel()->colouredLength(), 4);
        QCOMPARE(first->iconImageV()->imageURL(),
                 stand().baseUrl(Portal::Service::Waps) + "/icon/waps-1.png");
        // Task 2: "points" "2.5": the row takes the decimal number, the card the whole units.
        WAPSCell *second = cell<WAPSCell>(screen, 0, 1);
        QVERIFY(second);
        QCOMPARE(second->pointsLabel()->text(), QString("奖励: 25积分"));
        // Task 3: escaped markup stays text.
        WAPSCell *third = cell<WAPSCell>(screen, 0, 2);
        QVERIFY(third);
        QCOMPARE(third->shortTextLabel()->text(), QString("<b>限时</b>双倍奖励"));
        // The escaped tags are shown as characters because the label is set to plain text.
        QCOMPARE(third->shortTextLabel()->textFormat(), Qt::PlainText);
        // MoPan task 1: "score" 3.
        MoPanCell *mopan = cell<MoPanCell>(screen, 2, 0);
        QVERIFY(mopan);
        QCOMPARE(mopan->titleLabel()->text(), QString("掌上联赛"));
        QCOMPARE(mopan->subTitleLabel()->text(), QString("联赛赛程随时看"));
        QCOMPARE(mopan->pointsLabel()->text(), QString("奖励: 30积分"));

        // A row's button shows the card of the task the row shows.
        const auto tap = [&](int section, int row) -> TaskView * {
            auto *shown = cell<OfferWallCell>(screen, section, row);
            if (!shown)
                return nullptr;
            shown->achieveBtn()->click();
            return TaskView::sharedInstance();
        };
        TaskView *card = tap(0, 0);
        QVERIFY(card);
        QVERIFY(JVPopWindow::sharedWindow()->isShown());
        QCOMPARE(card->parentWidget(), JVPopWindow::sharedWindow());
        // adSource matches the section the row came from: 0 for WAPS and 2 for MoPan.
        QCOMPARE(card->adSource(), 0);
        QCOMPARE(card->titleLabel()->text(), QString("英雄学院"));
        QCOMPARE(card->pointsLabel()->text(), QString("50积分"));
        QCOMPARE(card->detailStepsLabel()->text(),
                 QString("安装后打开应用,注册账号并试玩3分钟即可获得奖励。"));
        // The card fits its instructions and keeps the button 18 pt above its bottom.
        QCOMPARE(card->downloadBtn()->y(), card->detailStepsLabel()->geometry().bottom() + 1 + 10);
        QCOMPARE(card->height(), card->downloadBtn()->y() + 33 + 18);
        QCOMPARE(card->width(), Window::screenSize().width() - 20);

        QVERIFY((card = tap(0, 1)));
        QCOMPARE(card->pointsLabel()->text(), QString("20积分"));
        // Task 4 has no instructions of its own: its tip stands in.
        QVERIFY((card = tap(0, 3)));
        QCOMPARE(card->detailStepsLabel()->text(), QString("下载并打开"));
        QVERIFY((card = tap(2, 0)));
        QCOMPARE(card->adSource(), 2);
        QCOMPARE(card->titleLabel()->text(), QString("掌上联赛"));
        QCOMPARE(card->pointsLabel()->text(), QString("30积分"));
        QCOMPARE(card->detailStepsLabel()->text(), QString("下载安装后打开3分钟"));
    }

    // Only http and https links with a host open, and only for sources 0 and 2. The scheme is
    // matched in any case. Store, file, script, relative and empty links are refused, and so is
    // any link for source 1.
    void taskLinkOpensOnlyWebPages_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("WAPS http") << 0 << "http://127.0.0.1:1/task/1" << true;
        QTest::newRow("MoPan https") << 2 << "https://example.com/app?id=3" << true;
        QTest::newRow("upper-case scheme") << 0 << "HTTP://example.com/x" << true;
        QTest::newRow("store link") << 0 << "itms-apps://itunes.example.com/app/id1004" << false;
        QTest::newRow("no host") << 0 << "http:///task/1" << false;
        QTest::newRow("file") << 2 << "file:///etc/passwd" << false;
        QTest::newRow("script") << 0 << "javascript:alert(1)" << false;
        QTest::newRow("relative") << 2 << "/task/1" << false;
        QTest::newRow("empty") << 0 << "" << false;
        QTest::newRow("another source") << 1 << "http://example.com/" << false;
    }

    void taskLinkOpensOnlyWebPages()
    {
        QFETCH(int, source);
        QFETCH(QString, link);
        QFETCH(bool, opens);
        // The link field depends on the source: MoPan (2) uses "downloadUrl" and the others use
        // "click_url".
        const QVariantMap item{{source == 2 ? "downloadUrl" : "click_url", link}};
        QCOMPARE(TaskView::taskLink(item, source).has_value(), opens);

        // The recorder handles all five schemes. A refused link therefore shows up as no URL
        // opened, not as a scheme the desktop could not handle.
        DesktopUrlRecorder desktop({"http", "https", "itms-apps", "file", "javascript"});
        TaskView *card = TaskView::sharedInstance();
        JVPopWindow *window = JVPopWindow::sharedWindow();
        // The card is shown inside the pop window directly, without a screen, so only taskLink and
        // the button decide what opens.
        window->show();
        card->setParent(window);
        card->show();
        card->bindData(item, source);
        card->downloadBtn()->click();
        QCOMPARE(desktop.urls.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(desktop.urls.first(), QUrl(link));
        // The card stays either way.
        QVERIFY(window->isShown());
        QVERIFY(card->isVisibleTo(window));
    }

    // In the portal's WAPS list, row 3 carries a store link, which opens nothing and leaves the
    // card up. Row 0's web link opens the task page on the WAPS service.
    void storeLinkOfTheSampleWallDoesNothing()
    {
        signIn(kUid);
        AdListViewController *screen = open();
        DesktopUrlRecorder desktop({"http", "https", "itms-apps"});
        WAPSCell *store = cell<WAPSCell>(screen, 0, 3);
        QVERIFY(store);
        store->achieveBtn()->click();
        TaskView::sharedInstance()->downloadBtn()->click();
        QVERIFY(desktop.urls.isEmpty());
        QVERIFY(JVPopWindow::sharedWindow()->isShown());
        WAPSCell *web = cell<WAPSCell>(screen, 0, 0);
        QVERIFY(web);
        web->achieveBtn()->click();
        TaskView::sharedInstance()->downloadBtn()->click();
        QCOMPARE(desktop.urls, QList<QUrl>{QUrl(stand().baseUrl(Portal::Service::Waps) + "/task/1")});
    }

    // --- the session

    void signedOutShowsThePromptAndAnotherUserStartsAfresh()
    {
        // Opened while signed out, the screen covers the table with the prompt, disables scrolling
        // and makes no set-up request.
        AdListViewController *screen = open();
        QVERIFY(promptShown(screen));
        QVERIFY(!screen->tableView()->isScrollEnabled());
        QCOMPARE(setUps(), 0);

        // Signing in while the screen is open removes the prompt and loads the walls without
        // reopening the screen.
        signIn(kUid);
        QVERIFY(!promptShown(screen));
        QVERIFY(screen->tableView()->isScrollEnabled());
        QCOMPARE(screen->wapsList().size(), 12);
        QCOMPARE(screen->pointsBtn()->title(),
                 QString(" 我的积分: %1").arg(QXUser::sharedInstance()->points()));
        QXUser::sharedInstance()->setPoints(1234);
        QCOMPARE(screen->pointsBtn()->title(), QString(" 我的积分: 1234"));

        // Signed out: the prompt at once; the lists stay under it.
        QXUser::sharedInstance()->logout();
        QVERIFY(promptShown(screen));
        QCOMPARE(screen->wapsList().size(), 12);

        // Another user: the former lists go at once, then the new user's load fills them.
        settle();
        // Holding the set-up answer for 500 ms shows the state between the change of user and the
        // new load.
        stand().setFailure(kSetUp, Portal::Failure::delay(500));
        const int setUpsBefore = setUps();
        QXUser *user = QXUser::sharedInstance();
        user->setToken(QStringLiteral("t1"));
        user->setUid(QStringLiteral("10010"));
        QVERIFY(!promptShown(screen));
        QVERIFY(screen->wapsList().isEmpty());
        QVERIFY(screen->mopanList().isEmpty());
        QCOMPARE(screen->userTag(), QString());
        QCOMPARE(screen->tableView()->numberOfRowsInSection(0), 0);
        // The delay starts when the portal has the request, on the virtual clock.
        WAIT_COMPARE(setUps(), setUpsBefore + 1);
        clock->advance(600);
        settle();
        clock->advance(1100);
        settle();
        QCOMPARE(screen->userTag(), QString("10010,10.00"));
        QCOMPARE(screen->wapsList().size(), 12);
        QCOMPARE(stand().requests(Portal::Service::MoPan, kMoPan).last().queryValue("Param0"),
                 QString("10010,10.00"));
    }

    // The first set-up answer is held until after the uid changes to 10010. The second set-up
    // (code 0) is the one that counts: scale 0, no tag, and no WAPS request, so the first user's
    // answer was dropped.
    void answersForAFormerUserAreDropped()
    {
        // The set-up of the first user answers after the second user signed in.
        stand().setFailure(kSetUp, Portal::Failure::delay(500));
        signIn(kUid);
        // Waiting would hang on the held set-up answer, so the screen is opened without it.
        AdListViewController *screen = open(false);
        WAIT_COMPARE(setUps(), 1);
        stand().setFailure(kSetUp, Portal::Failure::custom(json(QJsonObject{{"code", 0}})));
        QXUser::sharedInstance()->setUid(QStringLiteral("10010"));
        clock->advance(600);
        settle();
        QCOMPARE(setUps(), 2);
        QCOMPARE(AdManager::sharedInstance()->pointScale, 0.0f);
        QCOMPARE(screen->userTag(), QString());
        QCOMPARE(requestsTo(Portal::Service::Waps, kWaps), 0);

        // A wall list of the first user answers after the change.
        stand().clearFailures();
        stand().setFailure(kWaps, Portal::Failure::delay(500));
        QXUser::sharedInstance()->setUid(kUid);
        WAIT_COMPARE(screen->mopanList().size(), 6);
        WAIT_COMPARE(requestsTo(Portal::Service::Waps, kWaps), 1);
        stand().setFailure(kSetUp, Portal::Failure::custom(setUpBody("有米")));
        QXUser::sharedInstance()->setUid(QStringLiteral("10010"));
        QVERIFY(screen->mopanList().isEmpty());
        WAIT_COMPARE(screen->userTag(), QString("10010,10.00"));
        clock->advance(600);
        settle();
        QVERIFY(screen->wapsList().isEmpty());
        QVERIFY(screen->mopanList().isEmpty());
        QCOMPARE(screen->tableView()->numberOfRowsInSection(0), 0);
    }

    void failuresLogNoIdentifier()
    {
        signIn(kUid);
        // Capture starts after sign-in, so only messages from the wall and set-up failures are
        // searched.
        LogCapture log;
        stand().setFailure(kWaps, Portal::Failure::serverError());
        stand().setFailure(kMoPan, Portal::Failure::dropConnection());
        AdListViewController *screen = open();
        QCOMPARE(requestsTo(Portal::Service::Waps, kWaps), 1);
        stand().setFailure(kSetUp, Portal::Failure::serverError());
        screen->pullToRefresh();
        settle();
        // The WAPS answer fails with 500, the MoPan connection drops, and then the refresh's
        // set-up fails too, which leaves the WAPS list empty. The log carries the three messages,
        // but no device id, tag, app id, request path or "userid" field name.
        QVERIFY(screen->wapsList().isEmpty());
        QVERIFY2(log.all().contains("error: error 3, status 500"), qPrintable(log.all()));
        QVERIFY2(log.all().contains("磨盘请求广告失败"), qPrintable(log.all()));
        QVERIFY2(log.all().contains("加载失败,请下拉重试"), qPrintable(log.all()));
        for (const QString &identifier :
             {device()->deviceId, device()->vendorId, QString("10086,"), Settings::wapsAppId(),
              QString("ios/app/api"), QString("getAd"), QString("userid")})
            QVERIFY2(identifier.isEmpty() || !log.all().contains(identifier), qPrintable(identifier));
    }

    // The custom-data callbacks: an array's tasks become the WAPS rows (the rest of it is skipped), a
    // failure is written to the debug log, and the other two change nothing.
    void customDataCallbacks()
    {
        signIn(kUid);
        AdListViewController *screen = open();
        // The number 7 in the array is skipped, so the two objects become the WAPS rows and row 1
        // shows "任务二".
        const QJsonArray tasks{QJsonObject{{"app_name", "任务一"}, {"points", "5"}}, 7,
                               QJsonObject{{"app_name", "任务二"}, {"points", "2"}}};
        screen->getCustomDataWithArray(tasks);
        QCOMPARE(screen->wapsList().size(), 2);
        QCOMPARE(screen->tableView()->numberOfRowsInSection(0), 2);
        auto *row = cell<WAPSCell>(screen, 0, 1);
        QVERIFY(row);
        QCOMPARE(row->titleLabel()->text(), QStringLiteral("任务二"));
        const QList<QVariantList> before = screen->list();
        // With the screen marked as loading, a JSON callback leaves the lists as they were. The
        // failure callback writes "获取数据失败" and the message to the log, and also changes no list.
        screen->isLoading(true);
        screen->getCustomDataWithJson(QJsonObject{{"list", QJsonArray{QJsonObject{{"app_name", "x"}}}}});
        QCOMPARE(screen->list(), before);
        LogCapture log;
        screen->getCustomDataFaile(QStringLiteral("超时"));
        QVERIFY2(log.all().contains(QStringLiteral("获取数据失败 超时")), qPrintable(log.all()));
        QCOMPARE(screen->list(), before);
    }

    // --- the header

    void headerPicture_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("exact");
        QTest::addColumn<int>("nearest");
        QTest::newRow("320") << 320 << 151 << 151;
        QTest::newRow("375") << 375 << 177 << 177;
        QTest::newRow("414") << 414 << 195 << 195;
        QTest::newRow("360, nearest 375 scaled") << 360 << 0 << 170;
        QTest::newRow("300, nearest 320 scaled") << 300 << 0 << 142;
        QTest::newRow("768, nearest 414 scaled") << 768 << 0 << 362;
        QTest::newRow("none") << 0 << 0 << 0;
    }

    void headerPicture()
    {
        QFETCH(int, width);
        QFETCH(int, exact);
        QFETCH(int, nearest);
        QCOMPARE(TaskHeader::forWidth(width).height, exact);
        QCOMPARE(TaskHeader::nearestForWidth(width).height, nearest);
        QCOMPARE(TaskHeader::pixmap(TaskHeader::nearestForWidth(width), width).isNull(), nearest == 0);
    }

    void headerHoldsPictureAndBar()
    {
        AdListViewController *screen = open();
        const int width = Window::screenSize().width();
        const int picture = TaskHeader::nearestForWidth(width).height;
        // The header is the picture plus a 38-point bar. Each button is (width − 1) / 2 wide: at
        // 375 that is 187, the points button spans 0–186 and the help button starts at 188,
        // leaving a 1-point gap between them.
        QCOMPARE(screen->headerView()->height(), picture + 38);
        QCOMPARE(screen->pointsBtn()->geometry(), QRect(0, 0, (width - 1) / 2, 38));
        QCOMPARE(screen->helpBtn()->geometry(), QRect(width - (width - 1) / 2, 0, (width - 1) / 2, 38));
        QCOMPARE(screen->helpBtn()->title(), QString("积分的获取与消费"));
        // No user is signed in, so the points button shows 0.
        QCOMPARE(screen->pointsBtn()->title(), QString(" 我的积分: 0"));
    }
};

// QTEST_MAIN supplies main(), and the moc include builds the Q_OBJECT class declared in this file.
QTEST_MAIN(TestOfferWalls)
#include "tst_offer_walls.moc"
