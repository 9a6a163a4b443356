// Spending points against the stand-in portal over real HTTP: the shop's pages, balance header and
// rows; the exchange form's checks, single order in flight, failures that never replay an earlier
// success, and the order kept out of logs and caches; the order and task histories with a failed page
// asked for again, their rows and the card code copied as a secret; the QB page's grid, choice and
// exchange.
#include "Account/ExchangeDetailVC.h"
#include "Account/ExchangeHistoryCell.h"
#include "Account/ExchangeHistoryViewController.h"
#include "Account/ExchangeViewController.h"
#include "Account/KaMiView.h"
#include "Account/QianDaoSuccessAlertView.h"
#include "Account/ShopCell.h"
#include "Account/ShopViewController.h"
#include "Account/TaskHistoryCell.h"
#include "Account/TaskHistoryViewController.h"
#include "Common/APICache.h"
#include "Common/APIClient.h"
#include "Common/JVPopWindow.h"
#include "Common/LOLWindow.h"
#include "Common/PointsClient.h"
#include "Common/QXUser.h"
#include "FullDiskFiles.h"
#include "LogCapture.h"
#include "PointerDrag.h"
#include "PortalFixture.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"
#include "Wait.h"

#include "Foundation/DataFolder.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Services/FakeKeychain.h"
#include "Services/FakePasteboard.h"
#include "Services/Services.h"
#include "UI/AlertView.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/TextField.h"
#include "UI/Window.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

#include <optional>

namespace {
using namespace ScreenTestHelpers;

const QString kKey = QStringLiteral("0123456789abcdefghijklmnopqrstuv");
const QString kUid = QStringLiteral("10086");
const QString kOtherUid = QStringLiteral("20002");
const char *const kOrderHistoryPath = "/data.ashx?class=order";
const char *const kTaskHistoryPath = "/data.ashx?class=task";
// What the sample reader's histories hold: the completed card order's number and password, a task of
// the first page and one of the second.
const QByteArray kCardCode = "1234567890123456,654321";
const QByteArray kFirstPageTask = QString("试玩任务1\"").toUtf8();
const QByteArray kSecondPageTask = QString("试玩任务12").toUtf8();
const QString kShop = QStringLiteral("/data.ashx?class=shop");
const QString kOrder = QStringLiteral("/data.ashx?class=add");

FakePasteboard *pasteboard()
{
    return static_cast<FakePasteboard *>(Services::pasteboard());
}

QByteArray listBody(const QJsonValue &list)
{
    return QJsonDocument(QJsonObject{{"code", 1}, {"msg", ""}, {"data", QJsonObject{{"list", list}}}})
        .toJson();
}

QJsonObject item(int id, const QString &name, int price)
{
    return QJsonObject{{"ID", id}, {"Name", name}, {"Point", price}, {"Content", name}};
}

// The colour a button is drawn in beside its title.
QColor fillOf(Button *button)
{
    return button->grab().toImage().pixelColor(3, button->height() / 2);
}

QStringList alertTitles()
{
    QStringList titles;
    for (AlertView *alert : AlertView::visibleAlerts() + AlertView::queuedAlerts())
        titles << alert->title();
    return titles;
}

} // namespace

class TestPointsShop : public QObject
{
    Q_OBJECT

    std::optional<VirtualClock> clock;
    std::optional<TestDataFolder> folder;
    std::optional<PortalFixture> portal;
    std::optional<Window> window;
    NavigationController *navigation = nullptr;

    void settle() { WAIT_VERIFY(inFlight() == 0); }

    // Signs the sample user in and lets the sign-in's check-in and its balance refresh pass, then sets
    // the balance on both sides.
    void signIn(int points)
    {
        QXUser::loginWithData({{"username", "lolfan"}, {"token", "t0ken"}, {"userid", kUid}});
        settle();
        clock->advance(1100);
        // The balance of the sign-in and the one after the check-in's reward (on a slow machine a
        // refresh may come on top); then nothing is in flight, so no older balance lands later.
        WAIT_VERIFY(requestsOf("point") >= 2);
        settle();
        portal->portal().setPoints(kUid, points);
        QXUser::sharedInstance()->setPoints(points);
    }

    // Whether the offline copy answers for the page of a history of the reader.
    bool stored(const char *history, int page, const QString &uid = kUid)
    {
        return !APICache::cachedJSONObjectForURLRequest(
                    APIClient::sharedClient()->requestForGET(
                        Settings::host(Settings::Host::Points) + QLatin1String(history),
                        {{"pageindex", page}, {"userid", uid}, {"channel", PointsClient::channel()}}))
                    .isUndefined();
    }

    // The files of the data folder (the cache's log among them) that hold the bytes, once the offline
    // cache's writer is idle.
    QStringList filesHolding(const QByteArray &bytes)
    {
        APICache::waitForWrites();
        return TestDataFolder::filesHolding(folder->path(), bytes);
    }

    FakeKeychain *keychain() { return static_cast<FakeKeychain *>(Services::keychain()); }

    // Opens both histories, whose first pages are then kept in the offline copy, on disk.
    void openBothHistories()
    {
        show(new ExchangeHistoryViewController);
        show(new TaskHistoryViewController);
        QVERIFY(!filesHolding(kCardCode).isEmpty());
        QVERIFY(!filesHolding(kFirstPageTask).isEmpty());
    }

    // The shared client's HTTP disk cache in the data folder, as the client sets it up.
    void useDiskCache()
    {
        APIClient::sharedClient()->setDiskCache(folder->path() + "/URLCache", 20 * 1024 * 1024);
    }

    // The newest request of a kind ("class").
    Portal::Request lastRequest(const QString &kind)
    {
        Portal::Request last;
        for (const Portal::Request &request : portal->portal().requests(Portal::Service::Points)) {
            if (request.queryValue("class") == kind)
                last = request;
        }
        return last;
    }

    int requestsOf(const QString &kind)
    {
        int count = 0;
        for (const Portal::Request &request : portal->portal().requests(Portal::Service::Points))
            count += request.queryValue("class") == kind;
        return count;
    }

    template <typename Screen> Screen *show(Screen *screen)
    {
        navigation->pushViewController(screen, false);
        screen->view();
        // The pull's request leaves 0.2 s after the pull.
        clock->advance(HTTPTableViewController::kPullDelayMs + 50);
        settle();
        return screen;
    }

    ShopCell *shopCell(ShopViewController *shop, int row)
    {
        return qobject_cast<ShopCell *>(shop->cellForRowAtIndexPath(shop->tableView(), IndexPath{0, row}));
    }

    ExchangeDetailVC *openForm(int row)
    {
        ShopViewController *shop = show(new ShopViewController);
        shopCell(shop, row)->exchange();
        auto *form = qobject_cast<ExchangeDetailVC *>(navigation->topViewController());
        if (form)
            form->view();
        return form;
    }

    void fill(ExchangeDetailVC *form, const QString &server, const QString &account, const QString &password)
    {
        form->serverTextField()->setText(server);
        form->usernameTextField()->setText(account);
        form->passwordTextField()->setText(password);
    }

private slots:
    void init()
    {
        clock.emplace();
        folder.emplace();
        portal.emplace();
        QVERIFY(portal->isRunning());
        portal->portal().setExchangeKey(kKey.toUtf8());
        Settings::setExchangeKey(kKey);
        Services::setKeychain(std::make_unique<FakeKeychain>());
        Services::setPasteboard(std::make_unique<FakePasteboard>());
        QXUser::resetSharedInstance();
        window.emplace();
        navigation = new NavigationController(new ViewController);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }

    void cleanup()
    {
        dismissAlerts();
        settle();
        window.reset();
        QXUser::resetSharedInstance();
        clock->advance(3000);
        flushDeletes();
        Settings::setExchangeKey(QString());
        APIClient::sharedClient()->networkAccessManager()->setCache(nullptr);
        portal.reset();
        folder.reset();
        clock.reset();
    }

    // --- the shop

    // The bar's "兑换QB" opens the QB exchange page over the shop.
    void barButtonOpensTheQBPage()
    {
        signIn(1500);
        ShopViewController *shop = show(new ShopViewController);
        QCOMPARE(shop->navigationItem()->rightBarButtonItem()->title(), QString("兑换QB"));
        const QList<QWidget *> items = navigation->navigationBar()->rightItemViews();
        QCOMPARE(items.size(), 1);
        QVERIFY(items.first()->isVisible());
        QTest::mouseClick(items.first(), Qt::LeftButton);
        clock->advance(1000);
        auto *page = qobject_cast<ExchangeViewController *>(navigation->topViewController());
        QVERIFY(page);
        QVERIFY(page->view()->isVisible());
        QVERIFY(page->hidesBottomBarWhenPushed());
        WAIT_VERIFY(!page->QBBtnList().isEmpty());
        QVERIFY(page->pointLabel()->text().contains("1500"));
    }

    void shopPagesByStart()
    {
        signIn(1500);
        ShopViewController *shop = show(new ShopViewController);
        TableView *table = shop->tableView();
        QCOMPARE(table->numberOfRowsInSection(0), 10);
        QVERIFY(table->showsInfiniteScrolling());
        QVERIFY(!lastRequest("shop").hasQuery("start"));
        shop->infiniteScroll();
        settle();
        QCOMPARE(lastRequest("shop").queryValue("start"), QString("10"));
        shop->infiniteScroll();
        settle();
        QCOMPARE(table->numberOfRowsInSection(0), 23);
        QVERIFY(!table->showsInfiniteScrolling());
        // A pull asks for the balance and the first page again, without "start".
        const int balances = requestsOf("point");
        shop->pullToRefresh();
        settle();
        QCOMPARE(requestsOf("point"), balances + 1);
        QVERIFY(!lastRequest("shop").hasQuery("start"));
        QCOMPARE(table->numberOfRowsInSection(0), 10);
        ShopCell *cell = shopCell(shop, 0);
        QCOMPARE(cell->nameLabel()->text(), QString("100"));
        QCOMPARE(cell->costLabel()->text(), QString("10000积分"));
    }

    void balanceHeaderFollowsTheSession()
    {
        ShopViewController *shop = show(new ShopViewController);
        shop->viewWillAppear(false);
        QVERIFY(!shop->loginBtn()->isHidden());
        QCOMPARE(shop->pointslabel()->text(), QString());

        signIn(1500);
        shop->viewWillAppear(false);
        QVERIFY(shop->loginBtn()->isHidden());
        QCOMPARE(shop->pointslabel()->text(), QString("当前积分: 1500积分"));
        // The four digits in orange, the rest dark.
        QCOMPARE(shop->pointslabel()->colouredStart(), 6);
        QCOMPARE(shop->pointslabel()->colouredLength(), 4);

        // Signed out, the former user's balance is gone.
        QXUser::sharedInstance()->logout();
        shop->viewWillAppear(false);
        QVERIFY(!shop->loginBtn()->isHidden());
        QCOMPARE(shop->pointslabel()->text(), QString());
    }

    void oddShopAnswersChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("rows");
        QTest::newRow("data an array") << QByteArray(R"({"code":1,"data":[]})") << 10;
        QTest::newRow("no data") << QByteArray(R"({"code":1})") << 10;
        QTest::newRow("list a text") << listBody("x") << 10;
        QTest::newRow("list null") << listBody(QJsonValue::Null) << 10;
        QTest::newRow("an array") << QByteArray("[1,2]") << 10;
        QTest::newRow("rows not dictionaries skipped")
            << listBody(QJsonArray{1, item(1, "A", 5), QJsonValue::Null, "x", item(2, "B", 6)}) << 2;
    }

    void oddShopAnswersChangeNothing()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, rows);
        signIn(1500);
        ShopViewController *shop = show(new ShopViewController);
        QCOMPARE(shop->tableView()->numberOfRowsInSection(0), 10);
        portal->portal().setFailure(kShop, Portal::Failure::custom(body));
        shop->pullToRefresh();
        settle();
        QCOMPARE(shop->tableView()->numberOfRowsInSection(0), rows);
        QCOMPARE(shop->list().size(), rows);
    }

    void failedFirstPageKeepsRows()
    {
        signIn(1500);
        ShopViewController *shop = show(new ShopViewController);
        // A new URL (its offline copy missing) that fails: the message, and the rows stay.
        APICache::removeAllCacheJSONObject();
        portal->portal().setFailure(kShop, Portal::Failure::serverError());
        shop->pullToRefresh();
        settle();
        QCOMPARE(hudTexts(shop->view()), QStringList{"数据异常"});
        QCOMPARE(shop->tableView()->numberOfRowsInSection(0), 10);
    }

    void exchangeButtonOpensTheBoundItem()
    {
        ShopViewController *shop = show(new ShopViewController);
        // Signed out: the login screen.
        shopCell(shop, 2)->exchange();
        WAIT_VERIFY(window->rootViewController()->presentedViewController());
        QCOMPARE(navigation->topViewController(), shop);
        window->rootViewController()->dismissViewControllerAnimated(false);
        clock->advance(1000);

        signIn(1500);
        ShopCell *cell = shopCell(shop, 2);
        const QVariantMap bound = cell->item();
        // The list is replaced meanwhile: the row's own item still opens.
        shop->list().clear();
        cell->exchange();
        auto *form = qobject_cast<ExchangeDetailVC *>(navigation->topViewController());
        QVERIFY(form);
        QCOMPARE(form->data(), bound);
        QVERIFY(form->hidesBottomBarWhenPushed());
    }

    // --- the exchange form

    void formShowsTheItem()
    {
        signIn(1500);
        ExchangeDetailVC *form = openForm(5);
        QVERIFY(form);
        QCOMPARE(form->nameLabel()->text(), QString("英雄联盟点券100"));
        QCOMPARE(form->costLabel()->text(), QString("兑换价格: 150积分"));
        QVERIFY(form->passwordTextField()->isSecureTextEntry());
        QCOMPARE(form->tableView()->numberOfRowsInSection(0), 0);
        // A longer description moves the fields down with it.
        auto *longer = new ExchangeDetailVC;
        longer->bindData({{"ID", 6}, {"Name", "x"}, {"Point", 1}, {"Content", QString(400, QChar(0x5B57))}});
        navigation->pushViewController(longer, false);
        longer->view();
        QVERIFY(longer->userInfoView()->y() > form->userInfoView()->y() + 40);
    }

    void incompleteOrRefusedFieldsSendNothing_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        const QString incomplete = "请把账号信息填写完整";
        const QString refused = "账号信息不能包含“&”或“=”";
        QTest::newRow("all empty") << ""
                                   << ""
                                   << "" << incomplete;
        QTest::newRow("password empty") << "艾欧尼亚"
                                        << "player"
                                        << "" << incomplete;
        QTest::newRow("server empty") << ""
                                      << "player"
                                      << "pw" << incomplete;
        QTest::newRow("& in the password") << "艾欧尼亚"
                                           << "player"
                                           << "a&id=1" << refused;
        QTest::newRow("= in the account") << "艾欧尼亚"
                                          << "a=b"
                                          << "pw" << refused;
    }

    void incompleteOrRefusedFieldsSendNothing()
    {
        QFETCH(QString, server);
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, message);
        signIn(1500);
        ExchangeDetailVC *form = openForm(5);
        fill(form, server, account, password);
        form->confirmButton()->click();
        settle();
        QCOMPARE(requestsOf("add"), 0);
        QCOMPARE(hudTexts(form->view()), QStringList{message});
        QCOMPARE(portal->portal().points(kUid), 1500);
    }

    void orderLowersTheBalanceOnce()
    {
        signIn(1500);
        ExchangeDetailVC *form = openForm(5);
        fill(form, "艾欧尼亚", "player", "secret-pw");
        const int balances = requestsOf("point");
        // A double tap: the button waits for the answer.
        form->confirmButton()->click();
        QVERIFY(form->isOrdering());
        QVERIFY(!form->confirmButton()->isEnabled());
        form->exchange();
        settle();
        QCOMPARE(requestsOf("add"), 1);
        QCOMPARE(portal->portal().points(kUid), 1350);
        QCOMPARE(hudTexts(form->view()), QStringList{"兑换成功,请等待处理"});
        // Code 1 asks the session for the balance.
        WAIT_COMPARE(QXUser::sharedInstance()->points(), qint64(1350));
        QCOMPARE(requestsOf("point"), balances + 1);
        QVERIFY(form->confirmButton()->isEnabled());
        // The fields keep their texts.
        QCOMPARE(form->passwordTextField()->text(), QString("secret-pw"));
    }

    // While an order runs, a second click or Return on the form, or a second tap on the QB page's
    // button, sends nothing: the portal sees one order of each.
    void anOrderIsSentOnce()
    {
        signIn(1500);
        portal->delayOnVirtualClock();
        portal->portal().setFailure(kOrder, Portal::Failure::delay(1000));
        ExchangeDetailVC *form = openForm(5);
        fill(form, "艾欧尼亚", "player", "pw");
        QVERIFY(form->confirmButton()->isVisible());
        QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
        WAIT_COMPARE(requestsOf("add"), 1);
        QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
        form->passwordTextField()->setFocus();
        QTest::keyClick(form->passwordTextField(), Qt::Key_Return);
        QTest::keyClick(form->passwordTextField(), Qt::Key_Enter);
        clock->advance(1000);
        settle();
        QCOMPARE(requestsOf("add"), 1);
        QCOMPARE(portal->portal().points(kUid), 1350);
        WAIT_VERIFY(form->confirmButton()->isEnabled());

        portal->portal().setFailure(
            kShop, Portal::Failure::custom(listBody(QJsonArray{item(2, "10", 1000), item(1, "5", 500)})));
        auto *page = show(new ExchangeViewController);
        QVERIFY(page->exchangeBtn()->isVisible());
        QTest::mouseClick(page->exchangeBtn(), Qt::LeftButton);
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        AlertView::visibleAlerts().first()->tapButton(0);
        WAIT_COMPARE(requestsOf("add"), 2);
        clock->advance(AlertView::kFadeMs + 50);
        flushDeletes();
        QTest::mouseClick(page->exchangeBtn(), Qt::LeftButton);
        QCOMPARE(alertTitles(), QStringList());
        clock->advance(1000);
        settle();
        QCOMPARE(requestsOf("add"), 2);
        QCOMPARE(portal->portal().points(kUid), 850);
        QCOMPARE(QXUser::sharedInstance()->points(), qint64(850));
    }

    // Return in the filled form goes from field to field and in the last one sends the order, once.
    // Esc on the QB page's "确认支付吗?" answers its "取消": the portal sees no order.
    void returnSendsTheFormAndEscNeverPays()
    {
        signIn(1500);
        ExchangeDetailVC *form = openForm(5);
        fill(form, "艾欧尼亚", "player", "pw");
        QApplication::setActiveWindow(&*window);
        PointerDrag pointer(&*window);
        // The check-in's reward card is answered; the form has slid in.
        for (Button *ok : window->findChildren<Button *>()) {
            if (ok->title() == "确定" && ok->isVisible())
                pointer.click(ok->mapTo(&*window, ok->rect().center()));
        }
        clock->advance(1000);
        TextField *first = form->serverTextField();
        QVERIFY(first->isVisible());
        pointer.key(Qt::Key_Tab);
        QVERIFY(first->hasFocus());
        pointer.key(Qt::Key_Return);
        QVERIFY(form->usernameTextField()->hasFocus());
        pointer.key(Qt::Key_Enter);
        QVERIFY(form->passwordTextField()->hasFocus());
        QCOMPARE(requestsOf("add"), 0);
        pointer.key(Qt::Key_Return);
        pointer.key(Qt::Key_Return);
        settle();
        QCOMPARE(requestsOf("add"), 1);
        QCOMPARE(portal->portal().points(kUid), 1350);

        portal->portal().setFailure(
            kShop, Portal::Failure::custom(listBody(QJsonArray{item(2, "10", 1000), item(1, "5", 500)})));
        QXUser::sharedInstance()->setPoints(1350);
        auto *page = show(new ExchangeViewController);
        QVERIFY(page->exchangeBtn()->isVisible());
        pointer.click(page->exchangeBtn()->mapTo(&*window, page->exchangeBtn()->rect().center()));
        QCOMPARE(alertTitles(), QStringList{"确认支付吗?"});
        clock->advance(AlertView::kFadeMs);
        pointer.key(Qt::Key_Return);
        QCOMPARE(alertTitles(), QStringList{"确认支付吗?"});
        pointer.key(Qt::Key_Escape);
        clock->advance(AlertView::kFadeMs + 50);
        settle();
        QCOMPARE(alertTitles(), QStringList());
        QCOMPARE(requestsOf("add"), 1);
        QCOMPARE(portal->portal().points(kUid), 1350);
    }

    void failedOrderNeverReplaysASuccess_data()
    {
        QTest::addColumn<int>("failure");
        QTest::newRow("500") << int(Portal::FailureKind::ServerError);
        QTest::newRow("dropped") << int(Portal::FailureKind::DropConnection);
    }

    void failedOrderNeverReplaysASuccess()
    {
        QFETCH(int, failure);
        signIn(1500);
        ExchangeDetailVC *form = openForm(5);
        fill(form, "艾欧尼亚", "player", "pw");
        form->exchange();
        settle();
        QCOMPARE(portal->portal().points(kUid), 1350);
        WAIT_COMPARE(QXUser::sharedInstance()->points(), qint64(1350));
        settle();
        // The same order (the same URL) fails now: the failure shows, nothing more is taken.
        portal->portal().setFailure(kOrder, failure == int(Portal::FailureKind::ServerError)
                                                ? Portal::Failure::serverError()
                                                : Portal::Failure::dropConnection());
        const int balances = requestsOf("point");
        form->exchange();
        settle();
        QCOMPARE(hudTexts(form->view()).last(), QString("请求异常,请重试"));
        // A failed order may still have been taken: the balance is asked for before the next order.
        QCOMPARE(requestsOf("point"), balances + 1);
        QCOMPARE(QXUser::sharedInstance()->points(), qint64(1350));
        QCOMPARE(portal->portal().points(kUid), 1350);
    }

    // The demo's key file, read by both the portal and the client, makes exchanges work; a client
    // still on another key is refused by the portal.
    void sharedKeyFileLetsExchangesThrough()
    {
        const QString path = folder->path() + "/exchange.key";
        QVERIFY(DataFolder::writeFileAtomically(path, "4f9c2e7a1b8d3f60a5e4c7b2d91f0e38\n"));
        QVERIFY(portal->portal().loadExchangeKeyFile(path));
        signIn(1500);
        ExchangeDetailVC *form = openForm(5);
        fill(form, "艾欧尼亚", "player", "pw");
        form->exchange(); // the client still on the test's own key
        settle();
        QCOMPARE(hudTexts(form->view()).last(), QString("签名无效"));
        QCOMPARE(portal->portal().points(kUid), 1500);

        Settings::useExchangeKeyFile(path);
        QCOMPARE(Settings::exchangeKey(), QString("4f9c2e7a1b8d3f60a5e4c7b2d91f0e38"));
        form->exchange();
        settle();
        QCOMPARE(portal->portal().points(kUid), 1350);
        QCOMPARE(hudTexts(form->view()).last(), QString("兑换成功,请等待处理"));
    }

    void orderLeavesNoTrace()
    {
        useDiskCache();
        LogCapture log;
        signIn(1500);
        ExchangeDetailVC *form = openForm(5);
        fill(form, "艾欧尼亚", "player", "pw-in-the-sign");
        form->exchange();
        settle();
        QString sign;
        for (const Portal::Request &request : portal->portal().requests(Portal::Service::Points)) {
            if (request.queryValue("class") == "add")
                sign = request.queryValue("sign");
        }
        QVERIFY(!sign.isEmpty());
        const QByteArray encodedSign = QUrl::toPercentEncoding(sign);
        // Not in the log, not in the offline copy, not in the HTTP disk cache or any other file.
        QVERIFY(!log.all().contains("class=add"));
        QVERIFY(!log.all().contains(sign));
        const QNetworkRequest request = APIClient::sharedClient()->requestForGET(
            Settings::host(Settings::Host::Points) + kOrder, {{"sign", sign}});
        QVERIFY(APICache::cachedJSONObjectForURLRequest(request).isUndefined());
        APICache::waitForWrites(); // the offline cache's writer is idle: its files stay as they are
        QCOMPARE(TestDataFolder::filesHolding(folder->path(), "class=add"), QStringList());
        QCOMPARE(TestDataFolder::filesHolding(folder->path(), encodedSign), QStringList());
        QCOMPARE(TestDataFolder::filesHolding(folder->path(), "pw-in-the-sign"), QStringList());
    }

    // --- the histories

    void taskHistoryRetriesAFailedPage()
    {
        signIn(100);
        auto *tasks = show(new TaskHistoryViewController);
        QCOMPARE(tasks->tableView()->numberOfRowsInSection(0), 10);
        QCOMPARE(tasks->pageindex(), 0);
        QVERIFY(tasks->tableView()->showsInfiniteScrolling());
        portal->portal().setFailure("/data.ashx?class=task&pageindex=1", Portal::Failure::serverError());
        tasks->infiniteScroll();
        settle();
        QCOMPARE(tasks->pageindex(), 0);
        QCOMPARE(tasks->tableView()->numberOfRowsInSection(0), 10);
        portal->portal().clearFailures();
        tasks->infiniteScroll();
        settle();
        QCOMPARE(lastRequest("task").queryValue("pageindex"), QString("1"));
        QCOMPARE(tasks->pageindex(), 1);
        QCOMPARE(tasks->tableView()->numberOfRowsInSection(0), 13);
        QVERIFY(!tasks->tableView()->showsInfiniteScrolling());
        // A pull goes back to page 0 and replaces the rows.
        tasks->pullToRefresh();
        settle();
        QCOMPARE(lastRequest("task").queryValue("pageindex"), QString("0"));
        QCOMPARE(tasks->pageindex(), 0);
        QCOMPARE(tasks->tableView()->numberOfRowsInSection(0), 10);
    }

    void taskRow_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("points");
        QTest::newRow("whole") << QVariantMap{{"AD_Name", "试玩"}, {"CreateTime", "t"}, {"Integral", 20}}
                               << "试玩"
                               << "+20积分";
        QTest::newRow("no name, points a text") << QVariantMap{{"Integral", "15"}} << ""
                                                << "+15积分";
        QTest::newRow("null points") << QVariantMap{{"AD_Name", QVariant()}, {"Integral", QVariant()}} << ""
                                     << "+0积分";
    }

    void taskRow()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QString, name);
        QFETCH(QString, points);
        TaskHistoryCell cell;
        cell.bindData(record);
        QCOMPARE(cell.nameLabel()->text(), name);
        QCOMPARE(cell.pointsLabel()->text(), points);
    }

    void orderRow_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("scan");
        QTest::addColumn<QString>("reason");
        QTest::newRow("completed") << QVariantMap{{"State", 2}, {"Text", "1,2"}, {"OrderID", 8}}
                                   << "订单状态: 已完成" << true << "";
        QTest::newRow("in progress") << QVariantMap{{"State", "1"}} << "订单状态: 处理中" << false << "";
        QTest::newRow("failed") << QVariantMap{{"State", -1}, {"Text", "账号信息有误"}} << "订单状态: 失败"
                                << false << "备注: 账号信息有误";
        QTest::newRow("failed, reason a number")
            << QVariantMap{{"State", -1}, {"Text", 5}} << "订单状态: 失败" << false << "";
        QTest::newRow("unknown state") << QVariantMap{{"State", 7}} << "" << false << "";
    }

    void orderRow()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QString, state);
        QFETCH(bool, scan);
        QFETCH(QString, reason);
        ExchangeHistoryCell cell;
        // A reused row first showed a failed order: nothing of it stays.
        cell.bindData({{"State", -1}, {"Text", "旧的原因"}, {"OrderID", "1"}});
        cell.prepareForReuse();
        cell.bindData(record);
        QCOMPARE(cell.stateLabel()->text(), state);
        QCOMPARE(cell.scanBtn()->isEnabled(), scan);
        // A card button that cannot be used is grey, not the orange of one that can.
        QCOMPARE(fillOf(cell.scanBtn()),
                 scan ? QColor(250, 143, 13) : QColor(KaMiView::kDisabledButtonColor));
        QCOMPARE(cell.reasonLabel()->text(), reason);
    }

    void cardCodeIsCopiedAsASecret()
    {
        signIn(100);
        auto *orders = show(new ExchangeHistoryViewController);
        QCOMPARE(orders->tableView()->numberOfRowsInSection(0), 4);
        auto *cell = qobject_cast<ExchangeHistoryCell *>(
            orders->cellForRowAtIndexPath(orders->tableView(), IndexPath{0, 0}));
        QVERIFY(cell->scanBtn()->isEnabled());
        cell->scanBtn()->click();
        KaMiView *card = JVPopWindow::sharedWindow()->findChild<KaMiView *>();
        QVERIFY(card);
        QCOMPARE(card->kahaoLabel()->text(), QString("1234567890123456"));
        QCOMPARE(card->kamiLabel()->text(), QString("654321"));
        QCOMPARE(fillOf(card->fuzhiBtn()), QColor(255, 60, 0));
        card->fuzhiBtn()->click();
        QCOMPARE(pasteboard()->secretWrites, QStringList{"卡号: 1234567890123456  密码: 654321"});
        QCOMPARE(pasteboard()->writes, pasteboard()->secretWrites);
        QCOMPARE(alertTitles(), QStringList{"复制成功"});
        QVERIFY(!JVPopWindow::sharedWindow()->isShown());
    }

    void cardWithoutTwoPartsHasNothingToCopy_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no comma") << "1234";
        QTest::newRow("three parts") << "1,2,3";
        QTest::newRow("empty") << "";
    }

    void cardWithoutTwoPartsHasNothingToCopy()
    {
        QFETCH(QString, text);
        KaMiView card;
        card.bindData({{"Text", text}});
        QCOMPARE(card.kahaoLabel()->text(), QString());
        QCOMPARE(card.kamiLabel()->text(), QString());
        QVERIFY(!card.fuzhiBtn()->isEnabled());
        QCOMPARE(fillOf(card.fuzhiBtn()), QColor(KaMiView::kDisabledButtonColor));
        card.fuzhiAction();
        QCOMPARE(pasteboard()->writes, QStringList());
        QVERIFY(!card.closeImage().isNull());
    }

    void exchangedCardShowsInTheHistory()
    {
        signIn(1500);
        // A card-code item (the first on the third page of the shop).
        ShopViewController *shop = show(new ShopViewController);
        shop->infiniteScroll();
        settle();
        shop->infiniteScroll();
        settle();
        shopCell(shop, 12)->exchange();
        auto *form = qobject_cast<ExchangeDetailVC *>(navigation->topViewController());
        form->view();
        fill(form, "艾欧尼亚", "player", "pw");
        form->exchange();
        settle();
        auto *orders = show(new ExchangeHistoryViewController);
        QCOMPARE(orders->tableView()->numberOfRowsInSection(0), 5);
        auto *cell = qobject_cast<ExchangeHistoryCell *>(
            orders->cellForRowAtIndexPath(orders->tableView(), IndexPath{0, 0}));
        QCOMPARE(cell->nameLabel()->text(), shop->list().value(12).toMap().value("Name").toString());
        QCOMPARE(cell->stateLabel()->text(), QString("订单状态: 已完成"));
        QVERIFY(cell->scanBtn()->isEnabled());
    }

    void historiesAreForgottenAtSignOut()
    {
        useDiskCache();
        signIn(100);
        show(new ExchangeHistoryViewController);
        show(new TaskHistoryViewController);
        const QString host = Settings::host(Settings::Host::Points);
        const auto stored = [&](const char *path, int page) {
            return !APICache::cachedJSONObjectForURLRequest(
                        APIClient::sharedClient()->requestForGET(
                            host + QLatin1String(path),
                            {{"pageindex", page}, {"userid", kUid}, {"channel", PointsClient::channel()}}))
                        .isUndefined();
        };
        QVERIFY(stored("/data.ashx?class=order", 0));
        QVERIFY(stored("/data.ashx?class=task", 0));
        // Never in the HTTP disk cache.
        QCOMPARE(TestDataFolder::filesHolding(folder->path() + "/URLCache", "1234567890123456"),
                 QStringList());
        // Both shown again: the stored pages are replaced by newer copies.
        show(new ExchangeHistoryViewController);
        show(new TaskHistoryViewController);
        const QList<QByteArray> secrets{"1234567890123456,654321", QString("试玩任务1").toUtf8()};
        APICache::waitForWrites(); // the offline cache's writer is idle: its files stay as they are
        for (const QByteArray &secret : secrets)
            QVERIFY(!TestDataFolder::filesHolding(folder->path(), secret).isEmpty());

        QXUser::sharedInstance()->logout();
        QVERIFY(!stored("/data.ashx?class=order", 0));
        QVERIFY(!stored("/data.ashx?class=task", 0));
        // No byte of them is left in any file of the data folder, the cache's log included.
        APICache::waitForWrites();
        for (const QByteArray &secret : secrets)
            QCOMPARE(TestDataFolder::filesHolding(folder->path(), secret), QStringList());
    }

    // A restart whose credential store does not give the token back ends the former reader's
    // session: the next reader to sign in has their own counts, and no byte of the former reader's
    // histories is left in any file.
    void nextReaderAfterARefusingStoreInheritsNothing()
    {
        signIn(100);
        openBothHistories();
        QXUser *user = QXUser::sharedInstance();
        QCOMPARE(user->newOrderMessageCount(), qint64(2));

        QXUser::resetSharedInstance();
        keychain()->available = false;
        QTest::ignoreMessage(
            QtWarningMsg,
            "QXUser: no credential store can be reached; the sign-in is kept for this run only");
        user = QXUser::sharedInstance();
        WAIT_VERIFY(user->uid().isEmpty());
        QVERIFY(!user->getIsLoged());
        QCOMPARE(user->newOrderMessageCount(), qint64(0));
        QCOMPARE(PropertyList::readFile(QXUser::archivePath()).toMap().value("uid"), QVariant(QString()));

        QXUser::loginWithData({{"username", "next"}, {"token", "t0ken-next"}, {"userid", kOtherUid}});
        settle();
        // The portal greets a reader with 2 order and 1 task message, once.
        QCOMPARE(user->newOrderMessageCount(), qint64(2));
        QCOMPARE(user->newTaskMessageCount(), qint64(1));
        QCOMPARE(PropertyList::readFile(QXUser::archivePath()).toMap().value("newOrderMessageCount"),
                 QVariant(qlonglong(2)));
        QCOMPARE(filesHolding(kCardCode), QStringList());
        QCOMPARE(filesHolding(kFirstPageTask), QStringList());
    }

    // Without a credential store the sign-in lasts until the client quits; a quit without signing
    // out leaves no card code behind once the client starts again.
    void quitWithoutSignOutLeavesNoCardCode()
    {
        keychain()->available = false;
        QTest::ignoreMessage(
            QtWarningMsg,
            "QXUser: no credential store can be reached; the sign-in is kept for this run only");
        signIn(100);
        openBothHistories();
        // The client quits.
        window.reset();
        QXUser::resetSharedInstance();
        APICache::close();
        flushDeletes();

        QTest::ignoreMessage(
            QtWarningMsg,
            "QXUser: no credential store can be reached; the sign-in is kept for this run only");
        QXUser *user = QXUser::sharedInstance();
        WAIT_VERIFY(user->uid().isEmpty());
        QVERIFY(!user->getIsLoged());
        QCOMPARE(filesHolding(kCardCode), QStringList());
        QCOMPARE(filesHolding(kFirstPageTask), QStringList());
        window.emplace();
    }

    // The cache drops the answers fetched longest ago first: with the first page of a history evicted
    // and the second kept, the sign-out still erases the second.
    void signOutErasesPagesPastAnEvictedOne()
    {
        const qint64 bound = Settings::cacheMaxBytes();
        const auto restore = qScopeGuard([bound] { Settings::setCacheMaxBytes(bound); });
        signIn(100);
        auto *tasks = show(new TaskHistoryViewController);
        QVERIFY(stored(kTaskHistoryPath, 0));
        // A small cache, filled by a later answer: the answers fetched before it go, the first page
        // among them.
        Settings::setCacheMaxBytes(32 * 1024);
        QVERIFY(APICache::cacheJSONObject(QJsonObject{{"pad", QString(32 * 1024 - 200, QLatin1Char('x'))}},
                                          QNetworkRequest(QUrl("http://127.0.0.1/app/?class=filler"))));
        APICache::waitForWrites();
        QVERIFY(!stored(kTaskHistoryPath, 0));
        // The reader scrolls on: the second page is kept.
        tasks->infiniteScroll();
        settle();
        QCOMPARE(tasks->list().size(), 13);
        APICache::waitForWrites();
        QVERIFY(stored(kTaskHistoryPath, 1));
        QVERIFY(!filesHolding(kSecondPageTask).isEmpty());

        QXUser::sharedInstance()->logout();
        QVERIFY(!stored(kTaskHistoryPath, 1));
        QCOMPARE(filesHolding(kSecondPageTask), QStringList());
    }

    // A sign-out while the cache cannot write (a full disk) keeps the histories from being answered,
    // records the erasure owed, and the next start with room erases them before anything reads.
    void signOutOnAFullDiskErasesAtTheNextStart()
    {
        signIn(100);
        openBothHistories();
        // The disk fills up: from here every write of the cache's files fails.
        APICache::close();
        {
            FullDiskFiles full;
            QXUser::sharedInstance()->logout();
            QVERIFY(!stored(kOrderHistoryPath, 0));
            QVERIFY(!stored(kTaskHistoryPath, 0));
            APICache::waitForWrites();
            QVERIFY(QFileInfo::exists(DataFolder::filePath(DataFolder::ClientFile::OfflineCacheErasure)));
            // Still no room when the client quits.
            QXUser::resetSharedInstance();
            APICache::close();
            QVERIFY(!filesHolding(kCardCode).isEmpty());
        }
        // The next start has room.
        QXUser::sharedInstance();
        QVERIFY(!stored(kOrderHistoryPath, 0));
        QCOMPARE(filesHolding(kCardCode), QStringList());
        QCOMPARE(filesHolding(kFirstPageTask), QStringList());
        QVERIFY(!QFileInfo::exists(DataFolder::filePath(DataFolder::ClientFile::OfflineCacheErasure)));
    }

    // --- the QB page

    void qbGridOrderAndAffordability()
    {
        signIn(2500);
        portal->portal().setFailure(
            kShop, Portal::Failure::custom(listBody(
                       QJsonArray{item(3, "50QB", 5000), item(2, "20QB", 2000), item(1, "10QB", 1000)})));
        auto *page = show(new ExchangeViewController);
        const QList<Button *> buttons = page->QBBtnList();
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(buttons.at(0)->title(), QString("10QB"));
        QCOMPARE(buttons.at(2)->title(), QString("50QB"));
        QCOMPARE(page->selectedIndex(), 0);
        QVERIFY(buttons.at(0)->isSelected());
        QVERIFY(buttons.at(1)->isEnabled());
        QVERIFY(!buttons.at(1)->isSelected());
        QVERIFY(!buttons.at(2)->isEnabled());
        QCOMPARE(page->costLabel()->text(), QString("花费: 1000积分   "));
        QCOMPARE(page->pointLabel()->text(), QString("   当前积分: 2500"));
        // The prompt and the price show under the grid.
        for (Label *label : {page->PSLabel(), page->costLabel()}) {
            QVERIFY(label->isVisible());
            QVERIFY(label->geometry().top() >= buttons.last()->geometry().bottom());
        }
        QCOMPARE(page->PSLabel()->text(), QString("   请选择要兑换的QB数值"));
        // A lower balance disables everything and clears the choice.
        QXUser::sharedInstance()->setPoints(500);
        QCOMPARE(page->selectedIndex(), -1);
        QCOMPARE(page->costLabel()->text(), QString());
        QVERIFY(!page->QBBtnList().at(0)->isEnabled());
        QCOMPARE(page->pointLabel()->text(), QString("   当前积分: 500"));
        page->exchangeAction();
        QCOMPARE(alertTitles(), QStringList());
    }

    // The stand-in portal's own amounts: the grid starts with the cheapest, so a tapped amount that
    // the balance affords is highlighted, alone, and its price shows.
    void qbChosenAmountIsHighlighted_data()
    {
        QTest::addColumn<int>("balance");
        QTest::addColumn<QString>("tapped");
        QTest::addColumn<QString>("cost");
        QTest::newRow("10 QB with 2500") << 2500 << "10"
                                         << "花费: 1000积分   ";
        QTest::newRow("5 QB with 500") << 500 << "5"
                                       << "花费: 500积分   ";
        QTest::newRow("30 QB with 3000") << 3000 << "30"
                                         << "花费: 3000积分   ";
    }
    void qbChosenAmountIsHighlighted()
    {
        QFETCH(int, balance);
        QFETCH(QString, tapped);
        QFETCH(QString, cost);
        signIn(balance);
        // The check-in's reward card is closed with its OK button "确定", as a reader does.
        for (QWidget *card : LOLWindow::sharedWindow()->findChildren<QWidget *>(
                 QStringLiteral("QianDaoSuccessAlertView"), Qt::FindDirectChildrenOnly)) {
            for (Button *ok : card->findChildren<Button *>()) {
                if (ok->title() == QStringLiteral("确定") && ok->isVisible()) {
                    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
                    clock->advance(1000);
                }
            }
        }
        auto *page = show(new ExchangeViewController);
        WAIT_VERIFY(!page->QBBtnList().isEmpty());
        const QList<Button *> buttons = page->QBBtnList();
        // Cheapest first, and every affordable amount before the first that is not.
        qint64 previous = 0;
        bool affordable = true;
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            const qint64 price = page->list().at(i).toMap().value("Point").toLongLong();
            QVERIFY(price >= previous);
            previous = price;
            QCOMPARE(buttons.at(i)->isEnabled(), affordable && price <= balance);
            affordable = buttons.at(i)->isEnabled();
        }
        Button *button = nullptr;
        for (Button *candidate : buttons)
            if (candidate->title() == tapped)
                button = candidate;
        QVERIFY(button && button->isVisible() && button->isEnabled());
        const QPoint centre = button->mapTo(&*window, button->rect().center());
        QCOMPARE(window->childAt(centre), button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QVERIFY(button->isSelected());
        for (Button *other : buttons)
            QCOMPARE(other->isSelected(), other == button);
        QCOMPARE(page->list().at(page->selectedIndex()).toMap().value("Name").toString(), tapped);
        QCOMPARE(page->costLabel()->text(), cost);
        QVERIFY(page->costLabel()->isVisible());
    }

    void qbChoiceAcrossAShorterList()
    {
        signIn(6000);
        portal->portal().setFailure(
            kShop, Portal::Failure::custom(listBody(
                       QJsonArray{item(3, "50QB", 5000), item(2, "20QB", 2000), item(1, "10QB", 1000)})));
        auto *page = show(new ExchangeViewController);
        page->QBBtnAction(page->QBBtnList().at(2));
        QCOMPARE(page->selectedIndex(), 2);
        // A new answer of one amount that cannot be afforded: no choice is left behind.
        page->bindResponseObject(
            QJsonDocument::fromJson(listBody(QJsonArray{item(9, "100QB", 10000)})).object());
        QCOMPARE(page->QBBtnList().size(), 1);
        QCOMPARE(page->selectedIndex(), -1);
        page->exchangeAction();
        QCOMPARE(alertTitles(), QStringList());
        // An empty list: nothing happens either.
        page->bindResponseObject(QJsonDocument::fromJson(listBody(QJsonArray{})).object());
        page->exchangeAction();
        QCOMPARE(alertTitles(), QStringList());
        QCOMPARE(requestsOf("add"), 0);
    }

    void qbExchangeTakesThePriceOnce()
    {
        signIn(1500);
        portal->portal().setFailure(
            kShop, Portal::Failure::custom(
                       listBody(QJsonArray{item(3, "50", 5000), item(2, "10", 1000), item(1, "5", 500)})));
        auto *page = show(new ExchangeViewController);
        page->QBBtnAction(page->QBBtnList().at(1));
        page->exchangeAction();
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        AlertView *alert = AlertView::visibleAlerts().first();
        QCOMPARE(alert->title(), QString("确认支付吗?"));
        QCOMPARE(alert->message(), QString("花费1000积分兑换10"));
        const int balances = requestsOf("point");
        alert->tapButton(0);
        settle();
        QCOMPARE(requestsOf("add"), 1);
        QCOMPARE(portal->portal().points(kUid), 500);
        // Taken off locally at once, then the service's balance is asked for.
        QCOMPARE(QXUser::sharedInstance()->points(), qint64(500));
        QCOMPARE(requestsOf("point"), balances + 1);
        QCOMPARE(page->pointLabel()->text(), QString("   当前积分: 500"));
        QCOMPARE(hudTexts(page->view()), QStringList{"兑换成功,请等待处理"});
        QCOMPARE(page->selectedIndex(), 0);
    }

    void qbExchangeRefusedOrFailed_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QString>("message");
        QTest::newRow("balance short at the service") << false << "积分不足";
        QTest::newRow("500 after an earlier success") << true << "请求异常,请重试";
    }

    void qbExchangeRefusedOrFailed()
    {
        QFETCH(bool, fail);
        QFETCH(QString, message);
        signIn(1500);
        portal->portal().setFailure(kShop, Portal::Failure::custom(listBody(QJsonArray{item(1, "5", 500)})));
        auto *page = show(new ExchangeViewController);
        const auto order = [&] {
            page->exchangeAction();
            QVERIFY(!AlertView::visibleAlerts().isEmpty());
            AlertView::visibleAlerts().first()->tapButton(0);
            clock->advance(AlertView::kFadeMs + 50);
            flushDeletes();
            settle();
        };
        if (fail) {
            order();
            QCOMPARE(QXUser::sharedInstance()->points(), qint64(1000));
            portal->portal().setFailure(kOrder, Portal::Failure::serverError());
        } else {
            portal->portal().setPoints(kUid, 100);
        }
        const qint64 before = QXUser::sharedInstance()->points();
        const int servicePoints = portal->portal().points(kUid);
        order();
        QCOMPARE(hudTexts(page->view()).last(), message);
        QCOMPARE(QXUser::sharedInstance()->points(), before);
        QCOMPARE(portal->portal().points(kUid), servicePoints);
    }

    void qbHistoryButton()
    {
        auto *page = show(new ExchangeViewController);
        page->exchangeHistoryAction();
        WAIT_VERIFY(window->rootViewController()->presentedViewController());
        window->rootViewController()->dismissViewControllerAnimated(false);
        clock->advance(1000);
        signIn(100);
        page->exchangeHistoryAction();
        QVERIFY(qobject_cast<ExchangeHistoryViewController *>(navigation->topViewController()));
    }
};

QTEST_MAIN(TestPointsShop)
#include "tst_points_shop.moc"
