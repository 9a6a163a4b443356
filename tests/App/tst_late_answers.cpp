// Answers that come late, against the stand-in portal with its answers held on the virtual clock:
// each row lets an answer land after the reader left the screen, signed out, another reader signed
// in, or a newer request was asked, then checks what the reader sees, the session's points, the
// portal's points and what the data folder (cache.db among it) keeps.
#include "Account/AdListViewController.h"
#include "Account/ExchangeDetailVC.h"
#include "Account/ExchangeHistoryCell.h"
#include "Account/ExchangeHistoryViewController.h"
#include "Account/ExchangeViewController.h"
#include "Account/LoginViewController.h"
#include "Account/MineViewController.h"
#include "Account/RegisterViewController.h"
#include "Account/ShopCell.h"
#include "Account/ShopViewController.h"
#include "Articles/ColumnListTableViewController.h"
#include "Articles/CommentClient.h"
#include "Articles/NewsCommentViewController.h"
#include "Articles/NewsIndexViewController.h"
#include "Articles/NewsSearchViewController.h"
#include "Articles/PopInputView.h"
#include "Common/APICache.h"
#include "Common/APIClient.h"
#include "Common/ButtonTableViewCell.h"
#include "Common/EWPullToRefreshView.h"
#include "Common/JVPlaceholderTextView.h"
#include "Common/JVPopWindow.h"
#include "Common/LOLWindow.h"
#include "Common/QXCommon.h"
#include "Common/QXUser.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "Gallery/CosIndexViewController.h"
#include "Gallery/CosListViewController.h"
#include "PointerDrag.h"
#include "PortalFixture.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"
#include "UserService.h"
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
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/OverlayWindow.h"
#include "UI/ProgressHUD.h"
#include "UI/TableView.h"
#include "UI/TextField.h"
#include "UI/Window.h"

#include <QApplication>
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
const QString kTooFewPoints = QStringLiteral("积分不足");
const QString kCosList = QStringLiteral("/app/?class=cos&type=list");
const QString kChannels = QStringLiteral("/app/?class=indextitle");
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
    CheckInWhoseRefreshFails,
    OrderTimesOutWhileTheBalanceFails,
    QBPageLeftBeforeATakenOrder,
    QBPageLeftBeforeARefusedOrder,
    HistoryShownThenSignOut,
    FormLeftOpenAcrossSignOut,
    StoreRefusesLateAfterALogin,
    StoreRefusesLateAfterARegistration,
    CosplayListFailsAfterAGoodOne,
    MisshapenChannelListBetweenTwoStarts,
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

    // The texts of the window's messages on show now (one that fades out is gone).
    QStringList messagesOnShow()
    {
        QStringList texts;
        for (ProgressHUD *hud : ProgressHUD::HUDsForView(&*window))
            if (!hud->text().isEmpty())
                texts << hud->text();
        return texts;
    }

    // A click with real events in the middle of a widget on the window.
    bool clickOn(QWidget *widget)
    {
        if (!widget || !widget->isVisible())
            return false;
        const QPoint point = widget->mapTo(&*window, widget->rect().center());
        if (!window->rect().contains(point))
            return false;
        PointerDrag(&*window).click(point);
        return true;
    }

    // Clicks into the field and types the text with real keys to whatever has the focus then.
    bool typeInto(QWidget *field, const QString &text)
    {
        if (!clickOn(field) || QApplication::focusWidget() != field)
            return false;
        QTest::keyClicks(QApplication::focusWidget(), text);
        return true;
    }

    // The visible button row of a sign-in form with the title.
    static ButtonTableViewCell *buttonRow(ViewController *screen, const QString &title)
    {
        for (ButtonTableViewCell *row : screen->view()->findChildren<ButtonTableViewCell *>())
            if (row->isVisible() && row->titleLabel()->text() == title)
                return row;
        return nullptr;
    }

    // Closes the check-in's reward card, which covers the window while it is up.
    void closeRewardCard()
    {
        LOLWindow::sharedWindow()->hide();
        clock->advance(OverlayWindow::kFadeMs + 50);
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

    void checkInWhoseRefreshFails()
    {
        // The sign-in's balance of 200 is answered and kept; the one after the check-in's reward fails.
        stand().setPoints(kUid, 200);
        QXUser::loginWithData({{"username", "lolfan"}, {"token", "t0ken"}, {"userid", kUid}});
        received("point");
        settle();
        QXUser *user = QXUser::sharedInstance();
        QCOMPARE(user->points(), qint64(200));
        stand().setFailure(kBalance, Portal::Failure::serverError());
        clock->advance(QXUser::kCheckInDelayMs);
        WAIT_VERIFY(LOLWindow::sharedWindow()->isVisible());
        received("point", 2);
        settle();
        // The stored 200 does not stand in for the balance after the reward: it is not known, nothing
        // can be spent, and it is asked for again.
        QCOMPARE(user->points(), qint64(205));
        QVERIFY(!user->isPointsKnown());
        QVERIFY(!user->canSpend());
        QVERIFY(user->isPointsRetryPending());
        clock->advance(QXUser::kPointsRetryMs);
        received("point", 3);
        settle();
        QVERIFY(!user->isPointsKnown());
        QCOMPARE(user->points(), qint64(205));
        stand().clearFailure(kBalance);
        clock->advance(QXUser::kPointsRetryMs);
        received("point", 4);
        settle();
        QVERIFY(user->isPointsKnown());
        QVERIFY(user->canSpend());
    }

    void orderTimesOutWhileTheBalanceFails()
    {
        signIn(kUid, 1500);
        closeRewardCard();
        QXUser *user = QXUser::sharedInstance();
        // The offline copy holds the balance from before the order.
        user->updatePoints();
        settle();
        ExchangeDetailVC *form = openForm();
        clock->advance(500); // the form's push
        // The service takes the order but answers after the request's deadline; the balance fails.
        stand().setFailure(kOrder, Portal::Failure::delay(2 * kDeadlineMs));
        stand().setFailure(kBalance, Portal::Failure::serverError());
        const int balances = requestsOf("point");
        QVERIFY(clickOn(form->confirmButton()));
        received("add");
        clock->advance(kDeadlineMs + 100);
        WAIT_VERIFY(hudTexts(form->view()).contains(kOrderFailed));
        received("point", balances + 1);
        settle();
        // The stored 1500 does not come back; no second order can be sent while the balance is unknown.
        QCOMPARE(user->points(), qint64(1500));
        QVERIFY(!user->isPointsKnown());
        QVERIFY(!form->confirmButton()->isEnabled());
        clickOn(form->confirmButton());
        form->exchange();
        QVERIFY(!user->placeOrder("sign", form, 0));
        clock->advance(QXUser::kPointsRetryMs);
        received("point", balances + 2);
        settle();
        QVERIFY(!form->confirmButton()->isEnabled());
        QCOMPARE(requestsOf("add"), 1);
        // The service answers: the balance it holds, and the form takes orders again.
        stand().clearFailure(kBalance);
        clock->advance(QXUser::kPointsRetryMs);
        received("point", balances + 3);
        settle();
        QVERIFY(user->isPointsKnown());
        QVERIFY(form->confirmButton()->isEnabled());
    }

    void qbPageLeftBeforeTheAnswer(bool refused)
    {
        signIn(kUid, 1500);
        closeRewardCard();
        stand().setFailure(kShop, Portal::Failure::custom(listBody(QJsonArray{QJsonObject{
                                      {"ID", 1}, {"Name", "5"}, {"Point", 500}, {"Content", "5"}}})));
        auto *page = push(new ExchangeViewController);
        settle();
        // Spent elsewhere since the page asked: the service refuses.
        if (refused)
            stand().setPoints(kUid, 100);
        stand().setFailure(kOrder, Portal::Failure::delay(kLate));
        QVERIFY(clickOn(page->exchangeBtn()));
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        AlertView::visibleAlerts().first()->tapButton(0);
        received("add");
        navigation->popViewControllerAnimated(false);
        flushDeletes();
        clock->advance(kLate);
        const QString message = refused ? kTooFewPoints : kOrdered;
        WAIT_VERIFY(messagesOnShow().contains(message));
        settle();
        clock->advance(400);
        QVERIFY2(messagesOnShow().contains(message), qPrintable(messagesOnShow().join(" | ")));
    }

    void historyShownThenSignOut()
    {
        signIn(kUid, 100);
        auto *history = push(new ExchangeHistoryViewController);
        clock->advance(HTTPTableViewController::kPullDelayMs + 50);
        WAIT_VERIFY(!history->list().isEmpty() && inFlight() == 0);
        const auto cardRows = [history] {
            int rows = 0;
            for (ExchangeHistoryCell *cell : history->view()->findChildren<ExchangeHistoryCell *>())
                rows += cell->isVisible();
            return rows;
        };
        QVERIFY(cardRows() > 0);
        // Signed out elsewhere (the history waits on its tab's stack): nothing of the former reader
        // is left on it.
        QXUser::sharedInstance()->logout();
        QVERIFY(history->list().isEmpty());
        QCOMPARE(history->tableView()->numberOfRowsInSection(0), 0);
        QCOMPARE(cardRows(), 0);
        settle();
    }

    void formLeftOpenAcrossSignOut()
    {
        signIn(kUid, 1500);
        closeRewardCard();
        ExchangeDetailVC *form = openForm();
        clock->advance(500); // the form's push
        QXUser::sharedInstance()->logout();
        // The reader's game account is gone from the form, and it sends nothing for nobody.
        QCOMPARE(form->serverTextField()->text(), QString());
        QCOMPARE(form->usernameTextField()->text(), QString());
        QCOMPARE(form->passwordTextField()->text(), QString());
        QVERIFY(!form->confirmButton()->isEnabled());
        clickOn(form->confirmButton());
        form->exchange();
        settle();
        QCOMPARE(requestsOf("add"), 0);
    }

    void storeRefusesLate(bool registering)
    {
        // A store that raises a prompt the reader answers 2 s later, with a refusal.
        auto *keychain = static_cast<FakeKeychain *>(Services::keychain());
        keychain->available = false;
        keychain->answerDelayMs = kLate;
        if (registering)
            QXCommon::presentRegisterViewController();
        else
            QXCommon::presentLoginViewController();
        clock->advance(500);
        auto *presented = qobject_cast<NavigationController *>(navigation->presentedViewController());
        QVERIFY(presented);
        ViewController *screen = presented->topViewController();
        QString welcome;
        if (auto *form = qobject_cast<RegisterViewController *>(screen)) {
            QVERIFY(typeInto(form->userNameTextField(), "newfan"));
            QVERIFY(typeInto(form->passwordTextField(), "pw-new-1"));
            QVERIFY(typeInto(form->passwordCheckTextField(), "pw-new-1"));
            QVERIFY(clickOn(buttonRow(form, "注册")));
            welcome = "注册成功";
        } else {
            auto *login = qobject_cast<LoginViewController *>(screen);
            QVERIFY(login);
            QVERIFY(typeInto(login->userNameTextField(), UserService::SampleUserName));
            QVERIFY(typeInto(login->passwordTextField(), UserService::SamplePassword));
            QVERIFY(clickOn(buttonRow(login, "登录")));
            welcome = "登录成功";
        }
        WAIT_VERIFY(messagesOnShow().contains(welcome));
        QXUser *user = QXUser::sharedInstance();
        QVERIFY(user->getIsLoged());
        // The balance, the counts and the check-in's reward each save the session while the store
        // is still being asked.
        clock->advance(QXUser::kCheckInDelayMs + 100);
        settle();
        QCOMPARE(messagesOnShow(), QStringList{welcome});
        // The refusal comes while the welcome is still on show: the note follows it.
        clock->advance(kLate - QXUser::kCheckInDelayMs - 100);
        settle();
        QVERIFY(!messagesOnShow().contains(QXUser::kTokenKeptForRunText));
        clock->advance(ProgressHUD::kFadeMs + 100);
        QCOMPARE(messagesOnShow(), QStringList{QXUser::kTokenKeptForRunText});
        // Asked for the write, then once to remove what a former reader may have left there, one
        // request at a time; the reader stays signed in for this run.
        QCOMPARE(keychain->calls, QStringList({"write " + QXUser::kTokenKey, "delete " + QXUser::kTokenKey}));
        QCOMPARE(keychain->mostAtOnce, 1);
        QVERIFY(user->getIsLoged());
        LOLWindow::sharedWindow()->hide();
    }

    void cosplayListFailsAfterAGoodOne()
    {
        const auto openFirstList = [this] {
            auto *index = push(new CosIndexViewController);
            if (!waitFor([index] { return index->cosListViewControllerArray().size() == 2; }))
                return static_cast<CosListViewController *>(nullptr);
            auto *list = qobject_cast<CosListViewController *>(index->cosListViewControllerArray().at(0));
            // The list's first rows come with its first pull, once it is on screen.
            clock->advance(1000);
            return list;
        };
        CosListViewController *first = openFirstList();
        QVERIFY(first);
        WAIT_VERIFY(first->list().size() == 10 && inFlight() == 0);
        navigation->popViewControllerAnimated(false);
        flushDeletes();
        // A later start without the service: the kept copy is shown.
        stand().setFailure(kCosList, Portal::Failure::serverError());
        CosListViewController *second = openFirstList();
        QVERIFY(second);
        WAIT_VERIFY(inFlight() == 0);
        settle();
        QCOMPARE(second->list().size(), 10);
        QCOMPARE(second->tableView()->numberOfRowsInSection(0), 10);
    }

    void misshapenChannelListBetweenTwoStarts()
    {
        const auto start = [this] {
            auto *index = push(new NewsIndexViewController);
            settle();
            return index;
        };
        QVERIFY(!start()->newsListViewControllerArray().isEmpty());
        navigation->popViewControllerAnimated(false);
        flushDeletes();
        // A start whose channel list is of another shape: bad data, and the good copy stays.
        stand().setFailure(kChannels, Portal::Failure::custom("[1,2]"));
        QVERIFY(start()->newsListViewControllerArray().isEmpty());
        clock->advance(1500);
        navigation->popViewControllerAnimated(false);
        flushDeletes();
        // The next start is offline: the good channel list stands in.
        stand().setFailure(kChannels, Portal::Failure::serverError());
        NewsIndexViewController *offline = start();
        QVERIFY(!offline->newsListViewControllerArray().isEmpty());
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

    // The QB page's spinner goes with the order's answer: the outcome shows uncovered for its time
    // while the balance after it is still on its way, and the page takes clicks meanwhile; spending
    // stays off, and looks off, until the balance is known.
    void qbOrderOutcomeShowsWhileTheBalanceIsLate()
    {
        constexpr int kSlowBalance = 8000;
        signIn(kUid, 1500);
        closeRewardCard();
        stand().setFailure(kShop,
                           Portal::Failure::custom(listBody(QJsonArray{
                               QJsonObject{{"ID", 1}, {"Name", "5"}, {"Point", 500}, {"Content", "5"}},
                               QJsonObject{{"ID", 2}, {"Name", "10"}, {"Point", 1000}, {"Content", "10"}}})));
        auto *page = push(new ExchangeViewController);
        settle();
        clock->advance(500);
        const QImage on = page->exchangeBtn()->grab().toImage();
        stand().setFailure(kBalance, Portal::Failure::delay(kSlowBalance));
        const int balances = requestsOf("point");
        QVERIFY(clickOn(page->exchangeBtn()));
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        AlertView::visibleAlerts().first()->tapButton(0);
        received("add");
        received("point", balances + 1);
        const QDateTime asked = Scheduler::now();
        WAIT_VERIFY(hudTexts(page->view()).contains(kOrdered));
        clock->advance(ProgressHUD::kFadeMs + 50);
        flushDeletes();
        // No spinner is left over the outcome.
        for (ProgressHUD *hud : ProgressHUD::HUDsForView(&*window))
            QVERIFY2(hud->mode() != ProgressHUD::Indeterminate || hud->isHiding() || !hud->isVisible(),
                     "a spinner covers the window");
        QVERIFY(QXUser::sharedInstance()->isOrdering());
        // Spending stays off and looks off.
        QVERIFY(!page->exchangeBtn()->isEnabled());
        QVERIFY(page->exchangeBtn()->grab().toImage() != on);
        // Once the outcome has had its 2 s, the page takes clicks while the balance is still on its
        // way: an amount, then the back arrow.
        clock->advance(2000 + ProgressHUD::kFadeMs + 50);
        flushDeletes();
        QVERIFY(!hudTexts(page->view()).contains(kOrdered));
        QVERIFY(QXUser::sharedInstance()->isOrdering());
        Button *amount = page->QBBtnList().value(1);
        QVERIFY(amount && amount->isEnabled());
        QVERIFY(clickOn(amount));
        QCOMPARE(page->selectedIndex(), 1);
        QVERIFY(clickOn(navigation->navigationBar()->backButton()));
        WAIT_VERIFY(navigation->topViewController() != page);
        // The balance comes (before the request's deadline): the next order may be placed.
        clock->advance(kSlowBalance + 100 - asked.msecsTo(Scheduler::now()));
        settle();
        QVERIFY(!QXUser::sharedInstance()->isOrdering());
        QVERIFY(QXUser::sharedInstance()->canSpend());
    }

    void lateAnswerLandsWhereItBelongs_data()
    {
        QTest::addColumn<int>("scenario");
        // A text the reader sees at the end, and one never shown ("" for none).
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("notShown");
        // The session's points and the portal's for the reader signed in at the end (-1: not checked).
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
        QTest::newRow("11 check-in whose refresh fails")
            << int(CheckInWhoseRefreshFails) << "已有积分: 205积分"
            << "" << qint64(205) << 205 << QByteArray();
        QTest::newRow("11 order times out while the balance fails")
            << int(OrderTimesOutWhileTheBalanceFails) << ""
            << "" << qint64(1350) << 1350 << QByteArray();
        QTest::newRow("12 QB page left before a taken order")
            << int(QBPageLeftBeforeATakenOrder) << kOrdered << "" << qint64(1000) << 1000 << QByteArray();
        // A refused order changes no balance: the session keeps what it showed.
        QTest::newRow("12 QB page left before a refused order")
            << int(QBPageLeftBeforeARefusedOrder) << kTooFewPoints << "" << qint64(1500) << 100
            << QByteArray();
        QTest::newRow("13 history shown, then sign-out") << int(HistoryShownThenSignOut) << ""
                                                         << "" << qint64(0) << -1 << QByteArray();
        QTest::newRow("13 form left open across sign-out")
            << int(FormLeftOpenAcrossSignOut) << ""
            << "" << qint64(0) << -1 << QByteArray("secret-pw");
        QTest::newRow("14 store refuses late after a login")
            << int(StoreRefusesLateAfterALogin) << QXUser::kTokenKeptForRunText << "" << qint64(-1) << -1
            << QByteArray(UserService::SamplePassword);
        QTest::newRow("14 store refuses late after a registration")
            << int(StoreRefusesLateAfterARegistration) << QXUser::kTokenKeptForRunText << "" << qint64(-1)
            << -1 << QByteArray("pw-new-1");
        QTest::newRow("8 cosplay list fails after a good one") << int(CosplayListFailsAfterAGoodOne) << ""
                                                               << "" << qint64(0) << -1 << QByteArray();
        QTest::newRow("8 misshapen channel list between two starts")
            << int(MisshapenChannelListBetweenTwoStarts) << ""
            << "" << qint64(0) << -1 << QByteArray("[1,2]");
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
            [this] { checkInWhoseRefreshFails(); },
            [this] { orderTimesOutWhileTheBalanceFails(); },
            [this] { qbPageLeftBeforeTheAnswer(false); },
            [this] { qbPageLeftBeforeTheAnswer(true); },
            [this] { historyShownThenSignOut(); },
            [this] { formLeftOpenAcrossSignOut(); },
            [this] { storeRefusesLate(false); },
            [this] { storeRefusesLate(true); },
            [this] { cosplayListFailsAfterAGoodOne(); },
            [this] { misshapenChannelListBetweenTwoStarts(); },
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
        if (sessionPoints >= 0)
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
