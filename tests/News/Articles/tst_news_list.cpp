// The news list of one channel: the request it builds, the rows it binds, the banner, the toast on the
// virtual clock, and what a tap records and opens; the first page against the stand-in portal.
#include "Articles/NewsCell.h"
#include "Articles/NewsListViewController.h"
#include "Articles/NewsPicCell.h"
#include "Articles/ReadNewsManager.h"
#include "Articles/ScanManager.h"
#include "Common/EWPullToRefreshView.h"
#include "Common/QXCommon.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "NamedScreen.h"
#include "NavigationWindowFixture.h"
#include "PointerDrag.h"
#include "PortalFixture.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"
#include "Wait.h"

#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Foundation/UserDefaults.h"
#include "UI/Animation.h"
#include "UI/InfiniteScrollingView.h"
#include "UI/KeyCommands.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/PageControl.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/Window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <optional>

namespace {
using namespace ScreenTestHelpers;

// Builds `count` list rows whose ids run up from `firstId`, and marks the first `recommended` of
// them with "toutiao". For example, rows(3, 0, 100) gives aids "100", "101" and "102", so
// fullPageOffersMore expects "102" last. Ids are strings, and each title repeats its id after
// "新闻".
QJsonArray rows(int count, int recommended = 0, int firstId = 1)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        QJsonObject row{{"aid", QString::number(firstId + i)},
                        {"title", QString("新闻%1").arg(firstId + i)},
                        {"type", "news"}};
        if (i < recommended)
            row.insert("toutiao", "荐");
        rows.append(row);
    }
    return rows;
}

// Wraps a list and a banner in the envelope the list parses: "code" 1, with "data" holding
// "indexpic" for the banner and "list" for the rows. `list` is a QJsonValue so tests can also pass
// bodies whose list is not an array.
QJsonObject answer(const QJsonValue &list, const QJsonArray &banner = {})
{
    return QJsonObject{{"code", 1}, {"data", QJsonObject{{"indexpic", banner}, {"list", list}}}};
}

// Loopback port 1: a request to this address fails. requestText also uses it as the expected
// prefix of the request text.
const QString kChannelUrl = QStringLiteral("http://127.0.0.1:1/app/?class=list&typeid=1");
} // namespace

// init gives each test a new navigation window and cleanup tears it down, so no pushed screen
// outlives its test.
class TestNewsList : public QObject, private NavigationWindowFixture
{
    Q_OBJECT

    NewsListViewController *makeList(const QString &url = kChannelUrl, int index = 0)
    {
        // Binds the list to the channel key "头条", which is the key the tests save and read marks
        // under. Index 0 is the first channel, whose banner scrolls by itself. The returned list
        // is not pushed. Tests that never push it hold it in a unique_ptr.
        auto *list = new NewsListViewController;
        list->bindData({{"key", "头条"},
                        {"index", index},
                        {"url", url},
                        {"navigationController", QVariant::fromValue<QObject *>(navigation)}});
        return list;
    }

    // The list of a channel of the stand-in portal, pushed and settled with its first page of `rows`.
    NewsListViewController *pushPortalList(int rows)
    {
        NewsListViewController *list =
            makeList(Settings::host(Settings::Host::Api) + "/app/?class=list&typeid=1");
        navigation->pushViewController(list, false);
        // 300 ms on the virtual clock lets the first page's request go out before the wait starts.
        clock->advance(300);
        // Returns nullptr when the page never settles, so the caller's QVERIFY(list) fails instead
        // of using a half-loaded list.
        if (!waitFor([&] { return list->list().size() == rows && inFlight() == 0; }))
            return nullptr;
        // Runs the clock past the time-driven effects of a first page (the toast in toastTiming is
        // gone by 2.85 s), so later gestures start from a still list.
        clock->advance(3000);
        return list;
    }

private slots:
    // Registers "NewsDetailViewController" of storyboard "Main" as a NamedScreen. Tests can then
    // cast the opened screen and read what it was bound with.
    void initTestCase() { NamedScreen::registerAll("Main", {"NewsDetailViewController"}); }

    void init()
    {
        setUpNavigationWindow(Show::Plain);
        // Reloads the read statuses as each test starts, so statusOfAid reads the state of this
        // test rather than one kept in memory from an earlier test.
        ReadNewsManager::manager()->reload();
    }

    void cleanup() { tearDownNavigationWindow(); }

    void requestText_data()
    {
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QString>("ids");
        QTest::newRow("no ids") << QStringList{} << "";
        QTest::newRow("one id") << QStringList{"11"} << "11";
        // Seven saved ids yield only the newest five, newest first: "7,6,5,4,3".
        QTest::newRow("five of seven") << QStringList{"1", "2", "3", "4", "5", "6", "7"} << "7,6,5,4,3";
        // Ids are percent-encoded in the query: "&" becomes %26 and a space becomes %20.
        QTest::newRow("escaped id") << QStringList{"a&b c"} << "a%26b%20c";
    }

    void requestText()
    {
        QFETCH(QStringList, opened);
        QFETCH(QString, ids);
        for (const QString &id : opened)
            ScanManager::saveAid(id, "头条");
        std::unique_ptr<NewsListViewController> list(makeList());
        char time[64];
        // The expected "t" is the scheduler's time in seconds, rounded by %.0f rather than
        // truncated. For example, 1234567 ms gives 1234.567 and then "1235".
        std::snprintf(time, sizeof time, "%.0f", double(Scheduler::now().toMSecsSinceEpoch()) / 1000.0);
        QCOMPARE(list->requestURLString(), kChannelUrl + "&id=" + ids + "&t=" + QString::fromLatin1(time));
        // Only appver travels as a parameter. The id list and the time ride in the URL text
        // itself.
        QCOMPARE(list->parameters(), QVariantMap({{"appver", "2.1"}}));
    }

    void onlyWebAddressesAreRequested_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("no scheme") << "127.0.0.1/app/?class=list";
        QTest::newRow("javascript") << "javascript:alert(1)";
        QTest::newRow("empty") << "";
    }

    void onlyWebAddressesAreRequested()
    {
        QFETCH(QString, url);
        std::unique_ptr<NewsListViewController> list(makeList(url));
        // A rejected address leaves originUrl empty.
        QCOMPARE(list->originUrl(), QString());
        // Loading the view and then pulling are the two paths that could send a request. Neither
        // may put one in flight.
        list->view();
        list->pullToRefresh();
        QCOMPARE(inFlight(), 0);
    }

    void fullPageOffersMore_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("more");
        QTest::newRow("9") << 9 << false;
        QTest::newRow("10") << 10 << true;
    }

    void fullPageOffersMore()
    {
        QFETCH(int, count);
        QFETCH(bool, more);
        // An empty URL keeps the list off the network, so the test feeds answers by hand through
        // bindResponseObject.
        std::unique_ptr<NewsListViewController> list(makeList(QString()));
        list->view();
        list->bindResponseObject(answer(rows(count)), true);
        QCOMPARE(list->tableView()->numberOfRowsInSection(0), count);
        // Ten rows count as a full page and offer more; nine do not.
        QCOMPARE(list->tableView()->showsInfiniteScrolling(), more);
        // With false as the second argument the answer is appended as the next page rather than
        // replacing the rows: the count grows by 3, ending at aid "102".
        list->bindResponseObject(answer(rows(3, 0, 100)), false);
        QCOMPARE(list->tableView()->numberOfRowsInSection(0), count + 3);
        QCOMPARE(list->list().last().toMap().value("aid").toString(), "102");
    }

    void refusedRefreshEmptiesTheTable_data()
    {
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<bool>("message");
        // None of these bodies yields a usable list. Only the one whose data holds a non-array
        // "list" also shows the "数据错误" message.
        QTest::newRow("no data") << QJsonValue(QJsonObject{{"code", 0}}) << false;
        QTest::newRow("array") << QJsonValue(QJsonArray{1}) << false;
        QTest::newRow("list not an array")
            << QJsonValue(QJsonObject{{"data", QJsonObject{{"list", "x"}}}}) << true;
    }

    void refusedRefreshEmptiesTheTable()
    {
        QFETCH(QJsonValue, body);
        QFETCH(bool, message);
        std::unique_ptr<NewsListViewController> list(makeList(QString()));
        list->view();
        // Ten good rows go in first, so the check proves that a refused refresh empties a filled
        // table rather than merely leaving an empty one empty.
        list->bindResponseObject(answer(rows(10)), true);
        list->bindResponseObject(body, true);
        QCOMPARE(list->list().size(), 0);
        QCOMPARE(list->tableView()->numberOfRowsInSection(0), 0);
        QCOMPARE(hudTexts(list->view()).contains("数据错误"), message);
    }

    void bannerScrollsByItselfOnlyOnTheFirstChannel()
    {
        const QJsonArray banner{
            QJsonObject{{"aid", "9"}, {"title", "焦点"}, {"litpic", "http://127.0.0.1:1/b.jpg"}},
            QJsonObject{{"aid", "8"}, {"title", "赛况"}, {"litpic", "http://127.0.0.1:1/c.jpg"}}};
        // Index 0 must scroll by itself and index 1 must not; both show the second banner title.
        for (int index : {0, 1}) {
            std::unique_ptr<NewsListViewController> list(makeList(QString(), index));
            list->view();
            list->bindResponseObject(answer(rows(2), banner), true);
            QVERIFY(list->bannerView());
            QCOMPARE(list->bannerView()->autoScrollEnable(), index == 0);
            QVERIFY(list->bannerView()->titles().contains("赛况"));
            JVBannerView *first = list->bannerView();
            // An empty "indexpic" keeps the banner of the previous refresh.
            list->bindResponseObject(answer(rows(2)), true);
            // The same object, not merely an equal one: the banner survives a refresh that brings
            // no pictures.
            QCOMPARE(list->bannerView(), first);
        }
    }

    void toastTiming()
    {
        std::unique_ptr<NewsListViewController> list(makeList(QString()));
        list->view();
        list->bindResponseObject(answer(rows(10)), true);
        // Rows with no "toutiao" mark create no toast at all.
        QVERIFY(!list->recommendLabel());
        list->bindResponseObject(answer(rows(10, 3)), true);
        Label *toast = list->recommendLabel();
        QVERIFY(toast);
        // The text counts the marked rows: rows(10, 3) marks three.
        QCOMPARE(toast->text(), "为您推荐3条新闻");
        QCOMPARE(toast->cornerRadius(), 3.0);
        QCOMPARE(Animation::opacityOf(toast), 0.0);
        // It lies at the top of the content and scrolls away with the rows.
        QCOMPARE(list->tableView()->contentFrame(toast), QRectF(7, 6, Window::screenSize().width() - 14, 30));
        list->tableView()->setContentOffset(QPointF(0, 40));
        // Scrolling 40 px moves it with the content to 6 - 40 = -34, showing it is laid out in the
        // content, not over the view.
        QCOMPARE(toast->geometry().top(), 6 - 40);
        list->tableView()->setContentOffset(QPointF(0, 0));
        // The toast stays hidden at 0.45 s, is fully shown by 0.95 s, is still shown at 2.35 s and
        // is hidden again by 2.85 s.
        clock->advance(450);
        QCOMPARE(Animation::opacityOf(toast), 0.0);
        clock->advance(500); // 0.95 s
        QCOMPARE(Animation::opacityOf(toast), 1.0);
        clock->advance(1400); // 2.35 s
        QCOMPARE(Animation::opacityOf(toast), 1.0);
        clock->advance(500); // 2.85 s
        QCOMPARE(Animation::opacityOf(toast), 0.0);
        // Loading more while rows are listed never shows it.
        list->bindResponseObject(answer(rows(10, 10, 50)), false);
        clock->advance(1000);
        QCOMPARE(Animation::opacityOf(toast), 0.0);
    }

    void rowHeightsByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<qreal>("pictures");
        QTest::addColumn<qreal>("text");
        QTest::newRow("320") << 320 << 118.0 << 80.0;
        QTest::newRow("375") << 375 << 134.0 << 90.0;
        QTest::newRow("414") << 414 << 144.0 << 95.0;
    }

    void rowHeightsByWidth()
    {
        QFETCH(int, width);
        QFETCH(qreal, pictures);
        QFETCH(qreal, text);
        // A "showtype" of "1" selects the picture row height whether it comes as a string or a
        // number.
        QCOMPARE(NewsListViewController::rowHeight({{"showtype", "1"}}, width), pictures);
        QCOMPARE(NewsListViewController::rowHeight({{"showtype", 1}}, width), pictures);
        // A "showtype" of 0, or none at all, gives the text row height. Both heights grow with
        // width: at 320 they are 118 and 80, at 414 they are 144 and 95.
        QCOMPARE(NewsListViewController::rowHeight({{"showtype", 0}}, width), text);
        QCOMPARE(NewsListViewController::rowHeight({}, width), text);
    }

    void tapRecordsTheMarksBeforeOpening()
    {
        // A mark saved earlier shows that the tapped id is put ahead of the existing ones.
        ScanManager::saveAid("5", "头条");
        NewsListViewController *list = makeList(QString());
        navigation->pushViewController(list, false);
        list->bindResponseObject(answer(rows(4)), true);
        // Row 2 of rows(4) carries aid "3". Before the tap it does not count as read.
        auto *cell = qobject_cast<NewsCell *>(list->tableView()->cellForRowAtIndexPath({0, 2}));
        QVERIFY(cell);
        QVERIFY(!NewsCell::isRead(cell->data()));
        list->didSelectRowAtIndexPath(list->tableView(), {0, 2});
        QCOMPARE(ReadNewsManager::manager()->statusOfAid("3"), 1);
        // The tapped id comes first: "3,5".
        QCOMPARE(ScanManager::getAidsforKey("头条"), "3,5");
        QVERIFY(QXCommon::getCacheNewsID().contains("3,"));
        auto *opened = qobject_cast<NamedScreen *>(navigation->topViewController());
        QVERIFY(opened);
        // The opened screen is bound with only the row's aid and type. The title is not passed on.
        QCOMPARE(opened->lastBound(), QVariantMap({{"aid", "3"}, {"type", "news"}}));
        QVERIFY(opened->hidesBottomBarWhenPushed());
    }

    // A tapped row without an id records nothing and keeps its title's colour; "数据错误" says why
    // nothing opens.
    void rowWithoutIdStaysUnread_data()
    {
        QTest::addColumn<QJsonValue>("aid");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("empty") << QJsonValue("");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
    }
    void rowWithoutIdStaysUnread()
    {
        QFETCH(QJsonValue, aid);
        NewsListViewController *list = makeList(QString());
        navigation->pushViewController(list, false);
        QJsonArray page = rows(3);
        // Only row 1 loses or changes its id. Rows 0 and 2 keep theirs, so the table still binds
        // three rows.
        QJsonObject row = page.at(1).toObject();
        row.remove("aid");
        if (!aid.isUndefined())
            row.insert("aid", aid);
        page.replace(1, row);
        list->bindResponseObject(answer(page), true);
        // 100 ms lets the table lay its cells out, so the click below lands on a visible cell.
        clock->advance(100);
        auto *cell = qobject_cast<NewsCell *>(list->tableView()->cellForRowAtIndexPath({0, 1}));
        QVERIFY(cell && cell->isVisible());
        // A real mouse click goes through the whole tap path, not just didSelectRowAtIndexPath.
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
        // 500 ms gives any push or message time to appear before the checks.
        clock->advance(500);
        QCOMPARE(cell->newsTitleLabel()->textColor(), NewsCell::kUnreadTitleColor);
        QVERIFY(ScanManager::getAidsforKey("头条").isEmpty());
        QCOMPARE(navigation->topViewController(), static_cast<ViewController *>(list));
        QVERIFY(hudTexts(list->view()).contains("数据错误"));
    }

    void headerShowsTheDateStoredForTheRequest()
    {
        const QDateTime stored = QDateTime::fromSecsSinceEpoch(1700000000);
        // The date is stored against the request for the bare channel URL, which is what the list
        // asks with on its first appearance.
        QXCommon::cacheDate(stored, QNetworkRequest(QUrl(kChannelUrl)));
        NewsListViewController *list = makeList();
        navigation->pushViewController(list, false);
        EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(list->tableView());
        QVERIFY(header);
        QCOMPARE(header->lastRefreshDate(), stored);
        // The next appearance reads the date of the request text then current (none is stored).
        list->setURLString(list->requestURLString());
        // Pushing another screen and popping back makes the list appear again, which re-reads the
        // header date.
        navigation->pushViewController(new ViewController, false);
        navigation->popViewControllerAnimated(false);
        QVERIFY(!header->lastRefreshDate().isValid());
        clock->advance(HTTPTableViewController::kPullDelayMs); // the first refresh fails on a closed port
        // The test waits for the failed refresh to finish, so no request stays in flight once the
        // test ends.
        WAIT_VERIFY(inFlight() == 0);
    }

    void searchOpensByNameWithoutAnimation()
    {
        std::unique_ptr<NewsListViewController> list(makeList(QString()));
        // The list itself was never pushed; it only needs to know the navigation, which was bound
        // in makeList.
        list->showSearchNewsVC();
        QCOMPARE(navigation->viewControllers().size(), 2);
        ViewController *search = navigation->topViewController();
        QCOMPARE(search->metaObject()->className(), "NewsSearchViewController");
        QVERIFY(search->hidesBottomBarWhenPushed());
        // The push was not animated, so there is no transition left to run.
        QVERIFY(!navigation->isTransitioning());
    }

    void firstPageFromThePortal()
    {
        PortalFixture portal;
        QVERIFY(portal.isRunning());
        // A saved mark shows up as the "id" query value of the first request the portal sees.
        ScanManager::saveAid("1002", "头条");
        NewsListViewController *list =
            makeList(Settings::host(Settings::Host::Api) + "/app/?class=list&typeid=1");
        navigation->pushViewController(list, false);
        clock->advance(300);
        WAIT_VERIFY(list->list().size() == 10 && inFlight() == 0);
        QVERIFY(list->bannerView());
        const QList<Portal::Request> requests = portal->requests(Portal::Service::Api, "/app/");
        QVERIFY(!requests.isEmpty());
        QCOMPARE(requests.last().queryValue("id"), "1002");
        QCOMPARE(requests.last().queryValue("appver"), "2.1");
        // The first page carries no "start" value.
        QVERIFY(!requests.last().hasQuery("start"));
        list->infiniteScroll();
        WAIT_VERIFY(list->list().size() > 10 && inFlight() == 0);
        // The next page starts at the number of rows already listed: ten rows give start=10.
        QCOMPARE(portal->requests(Portal::Service::Api, "/app/").last().queryValue("start"), "10");
    }

    // The keys scroll the list on show: PageDown a page, End to the bottom, Up a line, Home to the top.
    // The wheel pulled on past the top refreshes it with one request however many notches, and so
    // do F5 and Ctrl+R.
    void keysAndWheelScrollAndRefresh()
    {
        PortalFixture portal;
        QVERIFY(portal.isRunning());
        // Nine rows: no loading of more at the bottom.
        portal->setFailure("/app/?class=list",
                           Portal::Failure::custom(QJsonDocument(answer(rows(9))).toJson()));
        NewsListViewController *list =
            makeList(Settings::host(Settings::Host::Api) + "/app/?class=list&typeid=1");
        navigation->pushViewController(list, false);
        clock->advance(300);
        WAIT_VERIFY(list->list().size() == 9 && inFlight() == 0);
        clock->advance(3000);
        TableView *table = list->tableView();
        QVERIFY(table->isVisible());
        PointerDrag pointer(&*window);
        const qreal top = table->contentOffset().y();
        const qreal bottom = table->maximumContentOffset().y();
        // The content must be taller than two line steps, so that each key below moves the offset
        // to a distinct value.
        QVERIFY(bottom > top + 2 * KeyCommands::kLineStep);
        const auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            pointer.key(key, modifiers);
            // Each key is followed by the scroll animation plus 50 ms, so the offset read is where
            // the scroll ended.
            clock->advance(ScrollView::kAnimationDuration + 50);
            return table->contentOffset().y();
        };
        // PageDown moves by the view's height less one line step, but no further than the bottom.
        QCOMPARE(press(Qt::Key_PageDown), std::min(top + table->height() - KeyCommands::kLineStep, bottom));
        QCOMPARE(press(Qt::Key_End), bottom);
        QCOMPARE(press(Qt::Key_Up), bottom - KeyCommands::kLineStep);
        // Space, pressed one line above the bottom, goes no further than the bottom.
        QCOMPARE(press(Qt::Key_Space), bottom);
        QCOMPARE(press(Qt::Key_Home), top);

        const auto listRequests = [&portal] {
            return portal->requests(Portal::Service::Api, "/app/").size();
        };
        EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(table);
        QVERIFY(header);
        // Counts the list requests one gesture causes. It returns -1 when the list never settles
        // back to Stopped with nothing in flight. The extra second after settling catches any late
        // second request.
        const auto refreshed = [&](auto &&gesture) {
            const qsizetype before = listRequests();
            // Moving the timestamp by a second starts a new run of wheel events, so the gesture is
            // not joined to the one before it.
            QTest::lastMouseTimestamp += 1000; // a new run of the wheel
            gesture();
            clock->advance(1000);
            if (!waitFor([&] { return inFlight() == 0 && header->state() == EWPullToRefreshView::Stopped; }))
                return qsizetype(-1);
            clock->advance(1000);
            return listRequests() - before;
        };
        const QPoint middle = table->mapTo(&*window, table->rect().center());
        // Eighteen notches of 120 past the top cause exactly one refresh, and the list returns to
        // its top afterwards.
        QCOMPARE(refreshed([&] {
                     for (int i = 0; i < 18; ++i)
                         pointer.wheel(middle, QPoint(0, 120));
                 }),
                 1);
        QCOMPARE(table->contentOffset().y(), top);
        // One notch past the top is no pull yet.
        QCOMPARE(refreshed([&] { pointer.wheel(middle, QPoint(0, 120)); }), 0);
        // A touchpad swipe of ten steps of 15 px down past the top also refreshes once.
        QCOMPARE(refreshed([&] { pointer.swipe(middle, QPoint(0, 15), 10); }), 1);
        QCOMPARE(refreshed([&] { pointer.key(Qt::Key_F5); }), 1);
        QCOMPARE(refreshed([&] { pointer.key(Qt::Key_R, Qt::ControlModifier); }), 1);
    }

    // Keys, the wheel and the touchpad that bring a full list's bottom into view ask for the next page
    // once. After that page failed, one more step down at the bottom asks again; Home asks nothing.
    void reachingTheBottomAsksForTheNextPage_data()
    {
        QTest::addColumn<QString>("gesture");
        // Each gesture gets its own row and runs the same test.
        for (const char *gesture : {"End", "PageDown", "Space", "Down", "wheel", "touchpad"})
            QTest::newRow(gesture) << QString(gesture);
    }

    void reachingTheBottomAsksForTheNextPage()
    {
        QFETCH(QString, gesture);
        PortalFixture portal;
        QVERIFY(portal.isRunning());
        // Only the second page fails, so the first page fills the list with ten rows and the
        // footer is offered.
        portal->setFailure("/app/?class=list&start=10", Portal::Failure::serverError());
        NewsListViewController *list = pushPortalList(10);
        QVERIFY(list);
        TableView *table = list->tableView();
        QVERIFY(table->isVisible() && table->showsInfiniteScrolling());
        PointerDrag pointer(&*window);
        const QPoint middle = table->mapTo(&*window, table->rect().center());
        // Counts the requests asking for the second page, including retries.
        const auto nextPages = [&portal] {
            qsizetype count = 0;
            for (const Portal::Request &request : portal->requests(Portal::Service::Api, "/app/"))
                count += request.queryValue("start") == "10";
            return count;
        };
        const auto settled = [&] {
            clock->advance(ScrollView::kAnimationDuration + 50);
            return waitFor([] { return inFlight() == 0; });
        };
        // Performs one downward step in the chosen form: a wheel notch of -120, a six-step
        // touchpad swipe, or one key. It reports whether the list settled afterwards.
        const auto step = [&] {
            if (gesture == "wheel") {
                pointer.wheel(middle, QPoint(0, -120));
            } else if (gesture == "touchpad") {
                QTest::lastMouseTimestamp += 1000; // a new swipe
                pointer.swipe(middle, QPoint(0, -10), 6);
            } else {
                pointer.key(gesture == "End"        ? Qt::Key_End
                            : gesture == "PageDown" ? Qt::Key_PageDown
                            : gesture == "Space"    ? Qt::Key_Space
                                                    : Qt::Key_Down);
            }
            return settled();
        };
        // Steps down until the first request for the second page, with a limit of 100 steps so a
        // list that never asks fails rather than hangs.
        for (int i = 0; i < 100 && nextPages() == 0; ++i)
            QVERIFY(step());
        QCOMPARE(nextPages(), 1);
        // The failed page leaves the footer still and adds no rows.
        QVERIFY(!table->infiniteScrollingView()->isAnimating());
        QCOMPARE(list->list().size(), 10);

        // On to the bottom (each step down with the footer in view asks again), then one more step.
        for (int i = 0; i < 100 && table->contentOffset().y() < table->maximumContentOffset().y(); ++i)
            QVERIFY(step());
        QCOMPARE(table->contentOffset().y(), table->maximumContentOffset().y());
        const qsizetype atBottom = nextPages();
        QVERIFY(step());
        // One step at the bottom, after the failure, asks exactly once more.
        QCOMPARE(nextPages(), atBottom + 1);

        pointer.key(Qt::Key_Home);
        QVERIFY(settled());
        QCOMPARE(table->contentOffset().y(), table->minimumContentOffset().y());
        // Going back to the top asks for nothing.
        QCOMPARE(nextPages(), atBottom + 1);
    }

    // A double click on a row or on the banner opens one screen: one Esc comes back to the list.
    void doubleClickOpensOneScreen_data()
    {
        QTest::addColumn<bool>("onBanner");
        QTest::newRow("row") << false;
        QTest::newRow("banner") << true;
    }

    void doubleClickOpensOneScreen()
    {
        QFETCH(bool, onBanner);
        PortalFixture portal;
        QVERIFY(portal.isRunning());
        NewsListViewController *list = pushPortalList(10);
        QVERIFY(list);
        TableView *table = list->tableView();
        QVERIFY(list->bannerView() && list->bannerView()->isVisible());
        // Row 1 is mapped from content to window coordinates, so the double click lands on it
        // wherever the table is scrolled.
        const QRectF row = table->rectForRowAtIndexPath({0, 1});
        const QPoint at = onBanner ? list->bannerView()->mapTo(&*window, list->bannerView()->rect().center())
                                   : table->mapTo(&*window, table->mapFromContent(row.center()).toPoint());
        const qsizetype before = navigation->viewControllers().size();
        // A fresh timestamp keeps the double click from being joined with earlier clicks.
        QTest::lastMouseTimestamp += 1000;
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, at);
        clock->advance(1000);
        // Two clicks in one double click push one screen, not two.
        QCOMPARE(navigation->viewControllers().size(), before + 1);
        PointerDrag(&*window).key(Qt::Key_Escape);
        clock->advance(1000);
        // One Esc is enough to return to the list.
        QCOMPARE(navigation->topViewController(), list);
    }

    // An answer with twenty thousand banner pictures: the banner shows the first ones, as many as it
    // has dots for, and the rows as usual.
    void longBannerShowsItsFirstPictures()
    {
        PortalFixture portal;
        QVERIFY(portal.isRunning());
        QJsonArray banner;
        // Each picture has its own id, title and address. Only the count matters to the checks.
        for (int i = 0; i < 20000; ++i)
            banner.append(QJsonObject{{"aid", QString::number(i)},
                                      {"title", QString("图片%1").arg(i)},
                                      {"litpic", QString("http://127.0.0.1:1/%1.jpg").arg(i)}});
        // Every list request is answered with ten rows and all 20000 pictures.
        portal->setFailure("/app/?class=list",
                           Portal::Failure::custom(QJsonDocument(answer(rows(10), banner)).toJson()));
        NewsListViewController *list =
            makeList(Settings::host(Settings::Host::Api) + "/app/?class=list&typeid=1");
        navigation->pushViewController(list, false);
        clock->advance(300);
        WAIT_VERIFY(list->list().size() == 10 && inFlight() == 0);
        JVBannerView *shown = list->bannerView();
        QVERIFY(shown && shown->isVisible());
        const int most = NewsListViewController::kMaximumBannerPictures;
        // The banner has a dot for each picture it shows, and it shows as many pictures as the
        // maximum allows.
        QCOMPARE(shown->pageControl()->numberOfPages(), most);
        // The kept banner data is cut to the same length, not only the shown pictures.
        QCOMPARE(list->bannerData().size(), most);
        // The front copy is of the last picture shown.
        QCOMPARE(shown->titles().first(), QString("图片%1").arg(most - 1));
    }

    // The first page is asked for as the view loads, without the pull's delay; the header shows its
    // loading state only while an answer is late.
    void firstRequestGoesOutAtOnce_data()
    {
        QTest::addColumn<int>("answerMs");
        QTest::addColumn<bool>("headerShown");
        QTest::newRow("prompt answer") << 0 << false;
        QTest::newRow("late answer") << 500 << true;
    }

    void firstRequestGoesOutAtOnce()
    {
        QFETCH(int, answerMs);
        QFETCH(bool, headerShown);
        PortalFixture portal;
        QVERIFY(portal.isRunning());
        // The portal's delays count on the virtual clock, so clock->advance decides when a late
        // answer arrives.
        portal.delayOnVirtualClock();
        if (answerMs > 0)
            portal->setFailure("/app/?class=list", Portal::Failure::delay(answerMs));
        NewsListViewController *list =
            makeList(Settings::host(Settings::Host::Api) + "/app/?class=list&typeid=1");
        QList<uint> states;
        navigation->pushViewController(list, false);
        EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(list->tableView());
        QVERIFY(header);
        // Every state change of the header is recorded, to show which states it passed through.
        connect(header, &EWPullToRefreshView::stateChanged, this, [&states](uint state) { states << state; });
        // No time has passed on the clock: the request is at the portal already.
        WAIT_COMPARE(portal->requests(Portal::Service::Api, "/app/").size(), 1);
        if (answerMs == 0)
            WAIT_COMPARE(list->list().size(), 10);
        clock->advance(HTTPTableViewController::kPullDelayMs - 1);
        // One millisecond before the pull's delay, the header still shows nothing.
        QCOMPARE(header->state(), uint(EWPullToRefreshView::Stopped));
        clock->advance(1);
        // Once the delay passes, the header shows loading only while the answer is still pending.
        QCOMPARE(header->state(),
                 uint(headerShown ? EWPullToRefreshView::Loading : EWPullToRefreshView::Stopped));
        // By now the pull's delay plus 500 ms has passed, which covers the late answer's delay.
        clock->advance(answerMs);
        WAIT_VERIFY(list->list().size() == 10 && inFlight() == 0);
        QCOMPARE(header->state(), uint(EWPullToRefreshView::Stopped));
        const QList<uint> expected =
            headerShown ? QList<uint>{EWPullToRefreshView::Loading, EWPullToRefreshView::Stopped}
                        : QList<uint>();
        // A late answer passes through loading and back to Stopped; a prompt answer changes
        // nothing.
        QCOMPARE(states, expected);
        // Nothing more was sent: the header's loading state started no second request.
        QCOMPARE(portal->requests(Portal::Service::Api, "/app/").size(), 1);
    }
};

QTEST_MAIN(TestNewsList)
#include "tst_news_list.moc"
