// The base list and view screens against the stand-in portal over real HTTP, on the virtual clock.
#include "Common/APICache.h"
#include "Common/EWPullToRefreshView.h"
#include "Common/HTTPTableViewController.h"
#include "Common/HTTPViewController.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "Common/UIViewController+Additional.h"
#include "DemoNewsListViewController.h"
#include "Foundation/Scheduler.h"
#include "Network/NetworkActivityIndicator.h"
#include "PortalFixture.h"
#include "TestDataFolder.h"
#include "UI/Button.h"
#include "UI/InfiniteScrollingView.h"
#include "UI/ProgressHUD.h"
#include "UI/TableViewCell.h"
#include "UI/ViewTag.h"
#include "Wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {
const QString kListKey = QStringLiteral("/app/?class=list&typeid=77");

// A list whose answer is the row array itself (no data key), counting its binds.
class RowList : public HTTPTableViewController
{
public:
    RowList()
    {
        setURLString("?class=list");
        parameters().insert("typeid", 77);
    }
    void bindResponseObject(const QJsonValue &responseObject, bool isUp) override
    {
        ++binds;
        HTTPTableViewController::bindResponseObject(responseObject, isUp);
    }
    int binds = 0;
};

class ItemScreen : public HTTPViewController
{
public:
    ItemScreen() { setURLString("?aid=1001"); }
    void bindResponseObject(const QJsonValue &responseObject) override
    {
        answers.append(responseObject);
        setNeedFetchData(false);
    }
    QList<QJsonValue> answers;
};

QByteArray rows(int count, int from = 0)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(
            QJsonObject{{"aid", QString::number(from + i)}, {"title", QString("第%1条").arg(from + i)}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

int inFlight()
{
    return NetworkActivityIndicator::instance().count();
}

// A pull released past the threshold: the header's action, then the request 0.2 s later.
void pullToRefresh(VirtualClock &clock, HTTPTableViewController *screen)
{
    PullToRefresh::triggerPullToRefresh(screen->tableView());
    clock.advance(HTTPTableViewController::kPullDelayMs);
}

// What a user scrolling to the bottom starts: the spinner, then the screen's load-more.
void loadMore(HTTPTableViewController *screen)
{
    screen->tableView()->infiniteScrollingView()->startAnimating();
    screen->infiniteScroll();
}

QStringList hudTexts(QWidget *view)
{
    QStringList texts;
    for (ProgressHUD *hud : view->findChildren<ProgressHUD *>())
        texts << hud->text();
    return texts;
}

QStringList starts(Portal &portal)
{
    QStringList values;
    for (const Portal::Request &request : portal.requests(Portal::Service::Api, "/app/"))
        values << (request.hasQuery("start") ? request.queryValue("start") : "-");
    return values;
}
} // namespace

class TestBaseScreens : public QObject
{
    Q_OBJECT
private slots:
    // A full page offers more rows; a shorter one (also an empty load-more) ends the paging.
    void pagesDecideInfiniteScrolling_data()
    {
        QTest::addColumn<int>("firstPage");
        QTest::addColumn<int>("morePage"); // -1: no load-more
        QTest::addColumn<int>("listed");
        QTest::addColumn<bool>("showsMore");
        QTest::newRow("10 rows") << 10 << -1 << 10 << true;
        QTest::newRow("9 rows") << 9 << -1 << 9 << false;
        QTest::newRow("no rows") << 0 << -1 << 0 << false;
        QTest::newRow("10 + 10") << 10 << 10 << 20 << true;
        QTest::newRow("10 + 3") << 10 << 3 << 13 << false;
        QTest::newRow("10 + 0") << 10 << 0 << 10 << false;
    }
    void pagesDecideInfiniteScrolling()
    {
        QFETCH(int, firstPage);
        QFETCH(int, morePage);
        QFETCH(int, listed);
        QFETCH(bool, showsMore);
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        RowList screen;
        TableView *table = screen.tableView();
        QVERIFY(!table->showsInfiniteScrolling());
        QVERIFY(PullToRefresh::showsPullToRefresh(table));

        portal->setFailure(kListKey, Portal::Failure::custom(rows(firstPage)));
        pullToRefresh(clock, &screen);
        WAIT_COMPARE(screen.binds, 1);
        QCOMPARE(PullToRefresh::pullToRefreshView(table)->state(), uint(EWPullToRefreshView::Stopped));
        if (morePage >= 0) {
            portal->setFailure(kListKey, Portal::Failure::custom(rows(morePage, firstPage)));
            loadMore(&screen);
            WAIT_COMPARE(screen.binds, 2);
            QVERIFY(!table->infiniteScrollingView()->isAnimating());
        }
        QCOMPARE(screen.list().size(), listed);
        QCOMPARE(table->numberOfRowsInSection(0), listed);
        QCOMPARE(table->showsInfiniteScrolling(), showsMore);
        if (listed > 0)
            QCOMPARE(screen.list().last().toMap().value("aid").toString(), QString::number(listed - 1));
        QVERIFY(hudTexts(table).isEmpty());
        QVERIFY(!screen.needFetchData());
    }

    // Offset paging on a portal channel of 26 rows: "start" = rows listed; a refresh sends none.
    void loadMoreSendsStartAndRefreshDropsIt()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        DemoNewsListViewController screen(1);
        TableView *table = screen.tableView();
        pullToRefresh(clock, &screen);
        WAIT_COMPARE(screen.list().size(), 10);
        loadMore(&screen);
        WAIT_COMPARE(screen.list().size(), 20);
        QVERIFY(table->showsInfiniteScrolling());
        loadMore(&screen);
        WAIT_COMPARE(screen.list().size(), 26);
        QVERIFY(!table->showsInfiniteScrolling());
        pullToRefresh(clock, &screen);
        WAIT_COMPARE(inFlight(), 0);
        QCOMPARE(screen.list().size(), 10);
        QVERIFY(table->showsInfiniteScrolling());
        QCOMPARE(starts(portal.portal()), (QStringList{"-", "10", "20", "-"}));
        // The rows as the cells show them, plain text.
        auto *cell = table->cellForRowAtIndexPath({0, 0});
        QVERIFY(cell);
        QCOMPARE(cell->textLabel()->text(), screen.list().first().toMap().value("title").toString());
        QCOMPARE(cell->textLabel()->textFormat(), Qt::PlainText);
    }

    // Answers without a row array and failures keep the rows; a refresh says "数据错误" for 1 s.
    void badAnswersKeepRows_data()
    {
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<bool>("fails"); // else a dictionary answer
        QTest::addColumn<QString>("message");
        QTest::newRow("dictionary on refresh") << true << false << "数据错误";
        QTest::newRow("dictionary on load-more") << false << false << "数据错误";
        QTest::newRow("refresh fails, nothing stored") << true << true << "数据错误";
        QTest::newRow("load-more fails: silent") << false << true << "";
    }
    void badAnswersKeepRows()
    {
        QFETCH(bool, refresh);
        QFETCH(bool, fails);
        QFETCH(QString, message);
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        RowList screen;
        TableView *table = screen.tableView();
        portal->setFailure(kListKey, Portal::Failure::custom(rows(10)));
        pullToRefresh(clock, &screen);
        WAIT_COMPARE(screen.binds, 1);

        if (fails) {
            APICache::removeAllCacheJSONObject();
            portal->setFailure(kListKey, Portal::Failure::serverError());
        } else {
            portal->setFailure(kListKey, Portal::Failure::custom(R"({"code": 1, "list": []})"));
        }
        if (refresh)
            pullToRefresh(clock, &screen);
        else
            loadMore(&screen);
        WAIT_COMPARE(inFlight(), 0);
        QCOMPARE(screen.list().size(), 10);
        QCOMPARE(table->numberOfRowsInSection(0), 10);
        QCOMPARE(hudTexts(table), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(PullToRefresh::pullToRefreshView(table)->state(), uint(EWPullToRefreshView::Stopped));
        QVERIFY(!table->infiniteScrollingView()->isAnimating());
        // The message goes after 1 s and its fade.
        clock.advance(999);
        QCOMPARE(ProgressHUD::HUDsForView(table).size(), message.isEmpty() ? 0 : 1);
        clock.advance(1 + ProgressHUD::kFadeMs + 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(hudTexts(table).isEmpty());
    }

    // The pull's request leaves 0.2 s later, and not at all when the screen was closed meanwhile.
    void pullDelay_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("screen stays") << false;
        QTest::newRow("screen closed within the delay") << true;
    }
    void pullDelay()
    {
        QFETCH(bool, closed);
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        auto screen = std::make_unique<RowList>();
        PullToRefresh::triggerPullToRefresh(screen->tableView());
        clock.advance(HTTPTableViewController::kPullDelayMs - 1);
        QCOMPARE(inFlight(), 0);
        if (closed)
            screen.reset();
        clock.advance(1);
        QCOMPARE(inFlight(), closed ? 0 : 1);
        WAIT_COMPARE(inFlight(), 0);
        QCOMPARE(portal->requests(Portal::Service::Api).size(), closed ? 0 : 1);
    }

    // An answer for a request the list no longer waits for is dropped: a load-more whose answer
    // comes after a newer refresh started.
    void staleLoadMoreDropped_data()
    {
        QTest::addColumn<bool>("refreshFirst");
        QTest::newRow("load-more, then refresh") << false;
        QTest::newRow("refresh, then load-more; refresh answers first") << true;
    }
    void staleLoadMoreDropped()
    {
        QFETCH(bool, refreshFirst);
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        DemoNewsListViewController screen(1);
        pullToRefresh(clock, &screen);
        WAIT_COMPARE(screen.list().size(), 10);
        const QVariantList firstPage = screen.list();
        // The load-more's answer comes late, after the refresh's.
        portal.delayOnVirtualClock();
        portal->setFailure("/app/?class=list&start=10", Portal::Failure::delay(300));
        if (refreshFirst) {
            screen.pullToRefresh();
            loadMore(&screen);
        } else {
            loadMore(&screen);
            screen.pullToRefresh();
        }
        WAIT_COMPARE(inFlight(), 1); // the refresh has its answer; the load-more waits
        // Its delay starts on the virtual clock when the portal has the request.
        WAIT_COMPARE(portal->requests(Portal::Service::Api).size(), 3);
        clock.advance(300);
        WAIT_COMPARE(inFlight(), 0);
        QCOMPARE(portal->requests(Portal::Service::Api).size(), 3);
        QCOMPARE(screen.list(), firstPage);
        QCOMPARE(screen.tableView()->numberOfRowsInSection(0), 10);
        QVERIFY(!screen.tableView()->infiniteScrollingView()->isAnimating());
        // Paging goes on from the refreshed list.
        portal->clearFailures();
        loadMore(&screen);
        WAIT_COMPARE(screen.list().size(), 20);
    }

    // Two refreshes in flight: the older one's answer, coming after the newer one's, is dropped.
    void olderRefreshAnswerDropped()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        portal.delayOnVirtualClock();
        DemoNewsListViewController screen(1);
        portal->setFailure("/app/?class=list", Portal::Failure::delay(1000));
        screen.pullToRefresh();
        WAIT_COMPARE(portal->requests(Portal::Service::Api).size(), 1);
        portal->setFailure(
            "/app/?class=list",
            Portal::Failure::custom(R"({"code":1,"data":{"list":[{"aid":"9","title":"新"}]}})"));
        screen.pullToRefresh();
        WAIT_COMPARE(screen.list().size(), 1);
        clock.advance(1000); // the older answer (a page of 10 rows) goes out now
        WAIT_COMPARE(inFlight(), 0);
        QCOMPARE(portal->requests(Portal::Service::Api).size(), 2);
        QCOMPARE(screen.list().size(), 1);
        QCOMPARE(screen.list().first().toMap().value("aid").toString(), QStringLiteral("9"));
        QCOMPARE(screen.tableView()->numberOfRowsInSection(0), 1);
    }

    // A refresh hides the load-more view while it runs; its answer decides again.
    void refreshHidesInfiniteScrollingWhileItRuns()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        portal.delayOnVirtualClock();
        DemoNewsListViewController screen(1);
        TableView *table = screen.tableView();
        pullToRefresh(clock, &screen);
        WAIT_COMPARE(screen.list().size(), 10);
        QVERIFY(table->showsInfiniteScrolling());
        portal->setFailure("/app/?class=list", Portal::Failure::delay(1000));
        pullToRefresh(clock, &screen);
        WAIT_COMPARE(portal->requests(Portal::Service::Api).size(), 2);
        QVERIFY(!table->showsInfiniteScrolling());
        clock.advance(1000);
        WAIT_COMPARE(inFlight(), 0);
        QCOMPARE(screen.list().size(), 10);
        QVERIFY(table->showsInfiniteScrolling());
    }

    // Handlers of a closed list never reach it.
    void closedListIgnoresAnswers()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        auto screen = std::make_unique<DemoNewsListViewController>(1);
        pullToRefresh(clock, screen.get());
        loadMore(screen.get());
        QCOMPARE(inFlight(), 2);
        screen.reset();
        WAIT_COMPARE(inFlight(), 0);
    }

    // The view screen: the retry view on failure, a tap loads again, and so does each appearance
    // until an answer is bound.
    void viewScreenRetries()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        portal->setFailure("/app/?aid=1001", Portal::Failure::serverError());
        ItemScreen screen;
        QWidget *view = screen.view();
        QVERIFY(screen.needFetchData());
        screen.beginAppearanceTransition(true, false);
        screen.endAppearanceTransition();
        QVERIFY(ViewTag::find(view, ScreenCover::kLoadingViewTag));
        WAIT_VERIFY(ViewTag::find(view, ScreenCover::kEmptyViewTag));
        QVERIFY(!ViewTag::find(view, ScreenCover::kLoadingViewTag));
        auto *button = ViewTag::find(view, ScreenCover::kEmptyViewTag)->findChild<Button *>();
        QVERIFY(button);
        QCOMPARE(button->title(), QString("加载失败，点击重试"));

        // A tap loads again: the retry view goes while loading.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(inFlight(), 1);
        QVERIFY(ViewTag::find(view, ScreenCover::kLoadingViewTag));
        QVERIFY(!ViewTag::find(view, ScreenCover::kEmptyViewTag));
        WAIT_VERIFY(ViewTag::find(view, ScreenCover::kEmptyViewTag));
        QCOMPARE(portal->requests(Portal::Service::Api).size(), 2);

        // The next appearance loads again while the answer is still missing; this time it comes.
        portal->clearFailures();
        screen.beginAppearanceTransition(false, false);
        screen.endAppearanceTransition();
        screen.beginAppearanceTransition(true, false);
        screen.endAppearanceTransition();
        WAIT_COMPARE(screen.answers.size(), 1);
        QVERIFY(screen.answers.first().isArray());
        QVERIFY(!ViewTag::find(view, ScreenCover::kEmptyViewTag));
        QVERIFY(!ViewTag::find(view, ScreenCover::kLoadingViewTag));
        QVERIFY(!screen.needFetchData());

        // Bound: appearing again loads nothing.
        screen.beginAppearanceTransition(false, false);
        screen.endAppearanceTransition();
        screen.beginAppearanceTransition(true, false);
        screen.endAppearanceTransition();
        QCOMPARE(inFlight(), 0);
        QCOMPARE(portal->requests(Portal::Service::Api).size(), 3);
    }

    // One load at a time: a second fetch while one runs starts nothing (one overlay, one answer).
    void viewScreenFetchesOnce()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        portal.delayOnVirtualClock();
        portal->setFailure("/app/?aid=1001", Portal::Failure::delay(100));
        ItemScreen screen;
        screen.fetchData();
        QVERIFY(screen.isFetching());
        screen.fetchData();
        QCOMPARE(inFlight(), 1);
        int overlays = 0;
        for (QWidget *child : screen.view()->findChildren<QWidget *>())
            overlays += ViewTag::get(child) == ScreenCover::kLoadingViewTag;
        QCOMPARE(overlays, 1);
        WAIT_COMPARE(portal->requests(Portal::Service::Api).size(), 1);
        clock.advance(100);
        WAIT_COMPARE(screen.answers.size(), 1);
        QVERIFY(!screen.isFetching());
        QVERIFY(!ViewTag::find(screen.view(), ScreenCover::kLoadingViewTag));
        QCOMPARE(portal->requests(Portal::Service::Api).size(), 1);
        // A closed screen's answer reaches nobody.
        auto closing = std::make_unique<ItemScreen>();
        closing->fetchData();
        closing.reset();
        WAIT_COMPARE(portal->requests(Portal::Service::Api).size(), 2);
        clock.advance(100);
        WAIT_COMPARE(inFlight(), 0);
    }
};

QTEST_MAIN(TestBaseScreens)
#include "tst_base_screens.moc"
