// Answers that come late, against the stand-in portal with its answers held on the virtual clock:
// each row lets an answer land after the reader left the screen, signed out, another reader signed
// in, or a newer request was asked, then checks what the reader sees, the session's points, the
// portal's points and what the data folder (cache.db among it) keeps.
#include "Account/AdListViewController.h"
#include "Account/ExchangeDetailVC.h"
#include "Account/ExchangeHistoryViewController.h"
#include "Account/ExchangeViewController.h"
#include "Account/MineViewController.h"
#include "Account/ShopCell.h"
#include "Account/ShopViewController.h"
#include "Articles/ColumnListTableViewController.h"
#include "Articles/CommentClient.h"
#include "Articles/NewsCommentViewController.h"
#include "Articles/NewsSearchViewController.h"
#include "Articles/PopInputView.h"
#include "Common/APICache.h"
#include "Common/APIClient.h"
#include "Common/EWPullToRefreshView.h"
#include "Common/JVPlaceholderTextView.h"
#include "Common/JVPopWindow.h"
#include "Common/LOLWindow.h"
#include "Common/QXUser.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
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
#include "UI/AlertView.h"
#include "UI/Button.h"
#include "UI/InfiniteScrollingView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/TableView.h"
#include "UI/TextField.h"
#include "UI/Window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTest>

#include <functional>
#include <optional>

namespace {
using namespace ScreenTestHelpers;

const QString kKey = QStringLiteral("0123456789abcdefghijklmnopqrstuv");
const QString kUid = QStringLiteral("10086");
const QString kOtherUid = QStringLiteral("20002");
const QString kBalance = QStringLiteral("/data.ashx?class=point");
const QString kOrder = QStringLiteral("/data.ashx?class=add");
const QString kShop = QStringLiteral("/data.ashx?class=shop");
const QString kOrderHistory = QStringLiteral("/data.ashx?class=order");
const QString kSetUp = QStringLiteral("/data.ashx?class=initialize");
const QString kNewest = QStringLiteral("/comment2/api/newdata.ashx");
const QString kPost = QStringLiteral("/comment2/api/commentadd.ashx");
const QString kOrdered = QStringLiteral("兑换成功,请等待处理");
const QString kOrderFailed = QStringLiteral("请求异常,请重试");
const QString kLoadFailed = QStringLiteral("亲, 出错了, 重新加载");
// The card number and password of the sample user's completed card order.
const QByteArray kCard = "1234567890123456,654321";
constexpr int kLate = 2000;
// The requests' deadline in this test, well before the 300 s refresh of the session.
constexpr int kDeadlineMs = 10000;

enum Scenario {
    CheckInAfterASlowBalance,
    ShareRewardWhileARefreshRuns,
    OrderWhileARefreshRuns,
    FormLeftBeforeTheAnswer,
    QBOrderAnsweredToTheNextReader,
    HistoryPageAfterSignOut,
    TokenWithoutArchive,
    PostRefusedAfterThePopUpClosed,
    LoadMoreFailsAfterANewerRefresh,
    WrongShapeAfterAGoodList,
    WrongShapeAfterAGoodColumnList,
    WrongShapeAfterAGoodSearch,
    FormerReadersSetUp,
    OrderTimesOutAfterTheServiceTookIt,
};

QByteArray listBody(const QJsonValue &list)
{
    return QJsonDocument(QJsonObject{{"code", 1}, {"msg", ""}, {"data", QJsonObject{{"list", list}}}})
        .toJson();
}

} // namespace

class TestLateAnswers : public QObject
{
    Q_OBJECT

    std::optional<VirtualClock> clock;
    std::optional<TestDataFolder> folder;
    std::optional<PortalFixture> portal;
    std::optional<Window> window;
    NavigationController *navigation = nullptr;

    Portal &stand() { return portal->portal(); }

    void settle() { WAIT_VERIFY(inFlight() == 0); }

    int requestsOf(const QString &kind)
    {
        int count = 0;
        for (const Portal::Request &request : stand().requests(Portal::Service::Points))
            count += request.queryValue("class") == kind;
        return count;
    }

    // Waits until the portal holds the n-th request of the kind (its answer may wait on the clock).
    void received(const QString &kind, int n = 1) { WAIT_VERIFY(requestsOf(kind) >= n); }

    // Signs the reader in and lets the sign-in's balance, check-in and the balance after it pass; then
    // both sides hold the points given.
    void signIn(const QString &uid, int points)
    {
        QXUser::loginWithData({{"username", "lolfan"}, {"token", "t0ken-" + uid}, {"userid", uid}});
        settle();
        clock->advance(QXUser::kCheckInDelayMs + 100);
        settle();
        stand().setPoints(uid, points);
        QXUser::sharedInstance()->setPoints(points);
    }

    // The reader's texts: every message on the window and the lines of a reward card that is up.
    QStringList shownTexts()
    {
        QStringList texts = hudTexts(&*window);
        if (LOLWindow::sharedWindow()->isVisible()) {
            for (Label *label : LOLWindow::sharedWindow()->findChildren<Label *>())
                if (label->isVisible())
                    texts << label->text();
        }
        return texts;
    }

    template <typename Screen> Screen *push(Screen *screen)
    {
        navigation->pushViewController(screen, false);
        screen->view();
        return screen;
    }

    ExchangeDetailVC *openForm()
    {
        auto *shop = push(new ShopViewController);
        clock->advance(HTTPTableViewController::kPullDelayMs + 50);
        settle();
        qobject_cast<ShopCell *>(shop->cellForRowAtIndexPath(shop->tableView(), IndexPath{0, 5}))->exchange();
        auto *form = qobject_cast<ExchangeDetailVC *>(navigation->topViewController());
        form->view();
        form->serverTextField()->setText("艾欧尼亚");
        form->usernameTextField()->setText("player");
        form->passwordTextField()->setText("secret-pw");
        return form;
    }

    NewsCommentViewController *openComments()
    {
        // The first answers: ten newest comments listed, nothing on its way (checked by the rows).
        auto *screen = new NewsCommentViewController;
        screen->bindData({{"aid", "1001"}, {"title", "季后赛第四局"}, {"domain", ""}});
        push(screen);
        waitFor([screen] { return screen->data().size() == 10 && inFlight() == 0; });
        return screen;
    }

    QJsonValue storedNewestComments()
    {
        return APICache::cachedJSONObjectForURLRequest(APIClient::sharedClient()->requestForGET(
            CommentClient::newestListUrl("1001", 1), CommentClient::listParameters("")));
    }

    // --- the rows; each leaves the reader's screen to the checks of lateAnswerLandsWhereItBelongs

    void checkInAfterASlowBalance()
    {
        // The sign-in's balance answers 2 s late, after the check-in added its reward.
        stand().setPoints(kUid, 200);
        stand().setFailure(kBalance, Portal::Failure::delay(kLate));
        QXUser::loginWithData({{"username", "lolfan"}, {"token", "t0ken"}, {"userid", kUid}});
        received("point");
        clock->advance(QXUser::kCheckInDelayMs);
        WAIT_VERIFY(LOLWindow::sharedWindow()->isVisible());
        clock->advance(kLate);
        // The balance asked for after the reward is sent once the sign-in's has ended.
        received("point", 2);
        clock->advance(kLate);
    }

    void shareRewardWhileARefreshRuns()
    {
        signIn(kUid, 200);
        LOLWindow::sharedWindow()->hide();
        stand().setFailure(kBalance, Portal::Failure::delay(kLate));
        const int balances = requestsOf("point");
        // A refresh under way (the 300 s tick) holds the balance before the reward.
        QXUser::sharedInstance()->updatePoints();
        received("point", balances + 1);
        // The social client reports the share as done.
        MineViewController::shareFinished(SocialClient::Success);
        WAIT_VERIFY(LOLWindow::sharedWindow()->isVisible());
        clock->advance(kLate);
        received("point", balances + 2);
        clock->advance(kLate);
    }

    void orderWhileARefreshRuns()
    {
        signIn(kUid, 1500);
        ExchangeDetailVC *form = openForm();
        stand().setFailure(kBalance, Portal::Failure::delay(kLate));
        const int balances = requestsOf("point");
        // A refresh under way (the 300 s tick) holds the balance before the order.
        QXUser::sharedInstance()->updatePoints();
        received("point", balances + 1);
        form->confirmButton()->click();
        received("add");
        WAIT_VERIFY(hudTexts(form->view()).contains(kOrdered));
        clock->advance(kLate);
        // The balance asked for after the order is sent once the earlier one has ended.
        received("point", balances + 2);
        clock->advance(kLate);
    }

    void formLeftBeforeTheAnswer()
    {
        signIn(kUid, 1500);
        ExchangeDetailVC *form = openForm();
        stand().setFailure(kOrder, Portal::Failure::delay(kLate));
        form->confirmButton()->click();
        received("add");
        navigation->popViewControllerAnimated(false);
        flushDeletes();
        clock->advance(kLate);
    }

    void qbOrderAnsweredToTheNextReader()
    {
        signIn(kUid, 1500);
        stand().setFailure(kShop, Portal::Failure::custom(listBody(QJsonArray{QJsonObject{
                                      {"ID", 1}, {"Name", "5"}, {"Point", 500}, {"Content", "5"}}})));
        auto *page = push(new ExchangeViewController);
        settle();
        stand().setFailure(kOrder, Portal::Failure::delay(kLate));
        page->exchangeAction();
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        AlertView::visibleAlerts().first()->tapButton(0);
        received("add");
        QXUser::sharedInstance()->logout();
        stand().setPoints(kOtherUid, 200);
        QXUser::loginWithData({{"username", "next"}, {"token", "t0ken-next"}, {"userid", kOtherUid}});
        clock->advance(kLate);
        settle();
        // The former reader paid; the next reader's balance is the service's.
        QCOMPARE(stand().points(kUid), 1000);
        QCOMPARE(page->pointLabel()->text(),
                 QString("   当前积分: %1").arg(QXUser::sharedInstance()->points()));
    }

    void historyPageAfterSignOut()
    {
        signIn(kUid, 100);
        stand().setFailure(kOrderHistory, Portal::Failure::delay(kLate));
        auto *history = push(new ExchangeHistoryViewController);
        clock->advance(HTTPTableViewController::kPullDelayMs + 50);
        received("order");
        QXUser::sharedInstance()->logout();
        clock->advance(kLate);
        settle();
        QCOMPARE(history->list().size(), 0);
    }

    void tokenWithoutArchive()
    {
        // A removed data folder: the credential store still holds the token of its reader.
        QXUser::resetSharedInstance();
        static_cast<FakeKeychain *>(Services::keychain())->secrets.insert(QXUser::kTokenKey, "t0ken");
        QXUser *user = QXUser::sharedInstance();
        QVERIFY(!user->getIsLoged());
        QCOMPARE(user->uid(), QString());
        QCOMPARE(user->name(), QString());
        // The 300 s refresh asks for nobody's balance.
        clock->advance(QXUser::kUpdateIntervalMs);
        settle();
        QCOMPARE(stand().requests(Portal::Service::Points).last().queryValue("userid"), QString());
    }

    void postRefusedAfterThePopUpClosed()
    {
        NewsCommentViewController *screen = openComments();
        QCOMPARE(screen->data().size(), 10);
        stand().setFailure(kPost, Portal::Failure::delay(kLate));
        screen->commentButton()->click();
        QPointer<PopInputView> popup;
        for (PopInputView *shown : JVPopWindow::sharedWindow()->findChildren<PopInputView *>())
            if (shown->isShown())
                popup = shown;
        QVERIFY(popup);
        popup->contentTextView()->insertPlainText("这里有违禁词"); // the portal refuses it
        popup->sendButton()->click();
        WAIT_VERIFY(!stand().requests(Portal::Service::Comment, kPost).isEmpty());
        JVPopWindow::sharedWindow()->hide();
        clock->advance(1000);
        flushDeletes();
        clock->advance(kLate);
        settle();
    }

    void loadMoreFailsAfterANewerRefresh()
    {
        NewsCommentViewController *screen = openComments();
        // The second page never comes: the request's deadline fails it after a refresh succeeded.
        stand().setFailure(kNewest + "?page=2", Portal::Failure::delay(2 * kDeadlineMs));
        screen->tableView()->infiniteScrollingView()->startAnimating();
        screen->loadMore();
        WAIT_VERIFY(stand().requests(Portal::Service::Comment, kNewest).size() >= 3);
        screen->pullToRefresh();
        WAIT_VERIFY(stand().requests(Portal::Service::Comment, kNewest).size() >= 5 && inFlight() == 1);
        clock->advance(kDeadlineMs + 100);
        settle();
        QCOMPARE(screen->data().size(), 10);
        QVERIFY(!screen->tableView()->infiniteScrollingView()->isAnimating());
    }

    void wrongShapeAfterAGoodList()
    {
        NewsCommentViewController *screen = openComments();
        QVERIFY(storedNewestComments().isObject());
        // An answer of the wrong shape, then no answer at all: the last good list stands in.
        stand().setFailure(kNewest, Portal::Failure::custom("[1, 2]"));
        screen->pullToRefresh();
        settle();
        QVERIFY(storedNewestComments().isObject());
        clock->advance(3000);
        flushDeletes();
        stand().setFailure(kNewest, Portal::Failure::serverError());
        screen->pullToRefresh();
        settle();
        QCOMPARE(screen->data().size(), 10);
    }

    void wrongShapeAfterAGoodColumnList()
    {
        auto *list = new ColumnListTableViewController;
        list->bindData({{"key", "专栏"},
                        {"url", Settings::host(Settings::Host::Api) + "/app/?class=column"},
                        {"navigationController", QVariant::fromValue<QObject *>(navigation)}});
        push(list);
        clock->advance(HTTPTableViewController::kPullDelayMs + 100);
        WAIT_VERIFY(list->list().size() == 3 && inFlight() == 0);
        stand().setFailure("/app/?class=column", Portal::Failure::custom(R"({"data":"x"})"));
        list->pullToRefresh();
        settle();
        stand().setFailure("/app/?class=column", Portal::Failure::serverError());
        list->pullToRefresh();
        settle();
        QCOMPARE(list->list().size(), 3);
    }

    void wrongShapeAfterAGoodSearch()
    {
        auto *search = new NewsSearchViewController;
        search->setKeyword("英雄");
        push(search);
        WAIT_VERIFY(search->list().size() == 10 && inFlight() == 0);
        stand().setFailure("/app/?class=search", Portal::Failure::custom(R"({"rows":"x"})"));
        search->startRequestData("英雄");
        settle();
        stand().setFailure("/app/?class=search", Portal::Failure::serverError());
        search->startRequestData("英雄");
        settle();
        QCOMPARE(search->list().size(), 10);
    }

    void formerReadersSetUp()
    {
        signIn(kUid, 100);
        stand().setFailure(kSetUp, Portal::Failure::delay(kLate));
        auto *screen = push(new AdListViewController);
        received("initialize");
        clock->advance(kLate / 2);
        // Another reader signs in while the former one's set-up is on its way.
        QXUser::sharedInstance()->logout();
        stand().setPoints(kOtherUid, 200);
        QXUser::loginWithData({{"username", "next"}, {"token", "t0ken-next"}, {"userid", kOtherUid}});
        received("initialize", 2);
        EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(screen->tableView());
        QCOMPARE(header->state(), uint(EWPullToRefreshView::Loading));
        clock->advance(kLate / 2);
        // The former reader's answer is in (the new reader's check-in too): the new reader's set-up
        // still runs.
        WAIT_VERIFY(inFlight() == 1);
        QCOMPARE(header->state(), uint(EWPullToRefreshView::Loading));
        clock->advance(kLate / 2);
        settle();
        QCOMPARE(header->state(), uint(EWPullToRefreshView::Stopped));
    }

    void orderTimesOutAfterTheServiceTookIt()
    {
        signIn(kUid, 1500);
        ExchangeDetailVC *form = openForm();
        // The service takes the order but answers after the request's deadline.
        stand().setFailure(kOrder, Portal::Failure::delay(2 * kDeadlineMs));
        stand().setFailure(kBalance, Portal::Failure::delay(kLate));
        form->confirmButton()->click();
        received("add");
        const int balances = requestsOf("point");
        clock->advance(kDeadlineMs + 100);
        WAIT_VERIFY(hudTexts(form->view()).contains(kOrderFailed));
        received("point", balances + 1);
        // No second order before the balance is known.
        QVERIFY(!form->confirmButton()->isEnabled());
        form->exchange();
        QCOMPARE(requestsOf("add"), 1);
        clock->advance(kLate);
        settle();
        QVERIFY(form->confirmButton()->isEnabled());
    }

private slots:
    void initTestCase()
    {
        // The offer walls' device profile is made once, from the device information of its first use.
        Services::setDeviceInfo(std::make_unique<FakeDeviceInfo>());
    }

    void init()
    {
        clock.emplace();
        folder.emplace();
        portal.emplace();
        QVERIFY(portal->isRunning());
        portal->delayOnVirtualClock();
        stand().setExchangeKey(kKey.toUtf8());
        Settings::setExchangeKey(kKey);
        Services::setKeychain(std::make_unique<FakeKeychain>());
        // Pictures of the comment rows and walls are cached in this row's data folder.
        ImageLoader::shared()->setDiskCacheFolder(folder->path() + "/images");
        APIClient::sharedClient()->setDeadlineInterval(kDeadlineMs / 1000);
        QXUser::resetSharedInstance();
        window.emplace();
        navigation = new NavigationController(new ViewController);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }

    void cleanup()
    {
        dismissAlerts();
        LOLWindow::sharedWindow()->hide();
        JVPopWindow::sharedWindow()->hide();
        stand().clearFailures();
        clock->advance(3000);
        settle();
        window.reset();
        QXUser::resetSharedInstance();
        clock->advance(3000);
        flushDeletes();
        Settings::setExchangeKey(QString());
        APIClient::sharedClient()->setDeadlineInterval(Settings::requestDeadlineSeconds());
        portal.reset();
        folder.reset();
        clock.reset();
    }

    void lateAnswerLandsWhereItBelongs_data()
    {
        QTest::addColumn<int>("scenario");
        // A text the reader sees at the end, and one never shown ("" for none).
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("notShown");
        // The session's points and the portal's for the reader signed in at the end (-1: none).
        QTest::addColumn<qint64>("sessionPoints");
        QTest::addColumn<int>("portalPoints");
        // Bytes no file of the data folder holds at the end.
        QTest::addColumn<QByteArray>("notOnDisk");

        QTest::newRow("1 check-in after a slow sign-in balance")
            << int(CheckInAfterASlowBalance) << "已有积分: 205积分"
            << "" << qint64(205) << 205 << QByteArray();
        QTest::newRow("1 share reward while a refresh runs")
            << int(ShareRewardWhileARefreshRuns) << "已有积分: 210积分"
            << "" << qint64(210) << 210 << QByteArray();
        QTest::newRow("2 order while a refresh runs") << int(OrderWhileARefreshRuns) << ""
                                                      << "" << qint64(1350) << 1350 << QByteArray();
        QTest::newRow("3 form left before the answer")
            << int(FormLeftBeforeTheAnswer) << kOrdered << "" << qint64(1350) << 1350 << QByteArray();
        QTest::newRow("4 QB order answered to the next reader")
            << int(QBOrderAnsweredToTheNextReader) << "" << kOrdered << qint64(205) << 205 << QByteArray();
        QTest::newRow("5 history page after sign-out") << int(HistoryPageAfterSignOut) << ""
                                                       << "" << qint64(0) << -1 << kCard;
        QTest::newRow("6 token without its archive") << int(TokenWithoutArchive) << ""
                                                     << "" << qint64(0) << -1 << QByteArray("t0ken");
        QTest::newRow("7 post refused after the pop-up closed")
            << int(PostRefusedAfterThePopUpClosed) << "发表失败, 请重试"
            << "" << qint64(0) << -1 << QByteArray();
        QTest::newRow("7 load-more fails after a newer refresh")
            << int(LoadMoreFailsAfterANewerRefresh) << "" << kLoadFailed << qint64(0) << -1 << QByteArray();
        QTest::newRow("8 wrong shape after a good list")
            << int(WrongShapeAfterAGoodList) << "" << kLoadFailed << qint64(0) << -1 << QByteArray("[1,2]");
        QTest::newRow("8 wrong shape after a good column list")
            << int(WrongShapeAfterAGoodColumnList) << ""
            << "" << qint64(0) << -1 << QByteArray(R"({"data":"x"})");
        QTest::newRow("8 wrong shape after a good search")
            << int(WrongShapeAfterAGoodSearch) << ""
            << "" << qint64(0) << -1 << QByteArray(R"({"rows":"x"})");
        QTest::newRow("9 former reader's set-up") << int(FormerReadersSetUp) << ""
                                                  << "" << qint64(205) << 205 << QByteArray();
        QTest::newRow("10 order times out after the service took it")
            << int(OrderTimesOutAfterTheServiceTookIt) << ""
            << "" << qint64(1350) << 1350 << QByteArray();
    }

    void lateAnswerLandsWhereItBelongs()
    {
        QFETCH(int, scenario);
        QFETCH(QString, shown);
        QFETCH(QString, notShown);
        QFETCH(qint64, sessionPoints);
        QFETCH(int, portalPoints);
        QFETCH(QByteArray, notOnDisk);

        const std::function<void()> scenarios[] = {
            [this] { checkInAfterASlowBalance(); },
            [this] { shareRewardWhileARefreshRuns(); },
            [this] { orderWhileARefreshRuns(); },
            [this] { formLeftBeforeTheAnswer(); },
            [this] { qbOrderAnsweredToTheNextReader(); },
            [this] { historyPageAfterSignOut(); },
            [this] { tokenWithoutArchive(); },
            [this] { postRefusedAfterThePopUpClosed(); },
            [this] { loadMoreFailsAfterANewerRefresh(); },
            [this] { wrongShapeAfterAGoodList(); },
            [this] { wrongShapeAfterAGoodColumnList(); },
            [this] { wrongShapeAfterAGoodSearch(); },
            [this] { formerReadersSetUp(); },
            [this] { orderTimesOutAfterTheServiceTookIt(); },
        };
        scenarios[scenario]();
        if (QTest::currentTestFailed())
            return;
        settle();

        if (!shown.isEmpty())
            QVERIFY2(shownTexts().contains(shown), qPrintable(shownTexts().join(" | ")));
        if (!notShown.isEmpty())
            QVERIFY2(!shownTexts().contains(notShown), qPrintable(shownTexts().join(" | ")));
        QXUser *user = QXUser::sharedInstance();
        QCOMPARE(user->points(), sessionPoints);
        if (portalPoints >= 0)
            QCOMPARE(stand().points(user->uid()), portalPoints);
        APICache::waitForWrites(); // the offline cache's writer is idle: its files stay as they are
        if (!notOnDisk.isEmpty())
            QCOMPARE(TestDataFolder::filesHolding(folder->path(), notOnDisk), QStringList());
    }
};

QTEST_MAIN(TestLateAnswers)
#include "tst_late_answers.moc"
