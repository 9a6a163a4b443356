// Author columns: the list's binding and column address, the column page's header, sorting (answers
// of the previous sort dropped), paging, the like (offered only for a web address, counted when the
// request succeeds unless the answer refuses it), the row texts, and what a row opens; against the
// stand-in portal.
#include "Articles/AvatarColumnCell.h"
#include "Articles/ColumnArticleCell.h"
#include "Articles/ColumnDetailTableViewController.h"
#include "Articles/ColumnListTableViewController.h"
#include "Common/EWPullToRefreshView.h"
#include "Common/QXCommon.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "NamedScreen.h"
#include "NavigationWindowFixture.h"
#include "PortalFixture.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"
#include "Wait.h"

#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Foundation/UserDefaults.h"
#include "UI/NavigationController.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/Window.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTest>
#include <QUrl>

#include <cstdlib>
#include <optional>

namespace {
using namespace ScreenTestHelpers;

// Turns a local wall-clock time into epoch seconds, so the row-text expectations hold in any time
// zone the test runs in; for example, 2024-06-16 14:05:09 local is expected to show as
// "2024.06.16" and "14:05:09".
qint64 localSeconds(int year, int month, int day, int hour, int minute, int second)
{
    // A QDateTime built from a date and a time with no zone is local time, which is the time the
    // rows are expected to render.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toSecsSinceEpoch();
}

QString columnsUrl()
{
    // The column list address on the API host, answered by the portal fixture; a column page's
    // address is this plus "&id=" and the author id.
    return Settings::host(Settings::Host::Api) + "/app/?class=column";
}
} // namespace

// Each test gets a fresh navigation window from the fixture in init and loses it in cleanup, so
// screens pushed by one test never reach the next.
class TestColumns : public QObject, private NavigationWindowFixture
{
    Q_OBJECT

    ColumnDetailTableViewController *pushColumn(const QString &url)
    {
        // Pushes without animation, so the new column is the top view controller as soon as this
        // returns.
        auto *column = new ColumnDetailTableViewController;
        // The detail screen gets its address and navigation controller through a bound map, the
        // same keys the list passes when it opens a column.
        column->bindData(
            {{"url", url}, {"navigationController", QVariant::fromValue<QObject *>(navigation)}});
        navigation->pushViewController(column, false);
        return column;
    }

private slots:
    void initTestCase()
    {
        NamedScreen::registerAll("Main", {"NewsDetailViewController", "PicturePageViewController"});
    }

    void init() { setUpNavigationWindow(); }

    void cleanup() { tearDownNavigationWindow(); }

    void registeredByName()
    {
        QVERIFY(qobject_cast<ColumnListTableViewController *>(
            Storyboard::instantiate("Common", "ColumnListTableViewController")));
        QVERIFY(qobject_cast<ColumnDetailTableViewController *>(
            Storyboard::instantiate("Common", "ColumnDetailTableViewController")));
    }

    // Columns: the like address, the server's answer to a like, whether the button is offered for
    // that address, and whether the answer counts as accepted; the two checks are independent, so
    // each row also carries a value for the check it is not about.
    void likeDecision_data()
    {
        QTest::addColumn<QString>("zang");
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("accepted");
        const QJsonValue yes = QJsonObject{{"result", "true"}};
        QTest::newRow("http, true text") << "http://127.0.0.1/zang?id=7" << yes << true << true;
        QTest::newRow("https, true") << "https://a.example/z" << QJsonValue(QJsonObject{{"result", true}})
                                     << true << true;
        QTest::newRow("result 1") << "http://a/z" << QJsonValue(QJsonObject{{"result", 1}}) << true << true;
        // A refusal in text is recognised after trimming and regardless of case, so " False "
        // refuses.
        QTest::newRow("refused text")
            << "http://a/z" << QJsonValue(QJsonObject{{"result", " False "}, {"msg", "x"}}) << true << false;
        QTest::newRow("refused bool")
            << "http://a/z" << QJsonValue(QJsonObject{{"result", false}}) << true << false;
        QTest::newRow("refused 0") << "http://a/z" << QJsonValue(QJsonObject{{"result", 0}}) << true << false;
        QTest::newRow("refused \"0\"")
            << "http://a/z" << QJsonValue(QJsonObject{{"result", "0"}}) << true << false;
        // Only an explicit false, 0 or "0" refuses; a missing result, a result of another type, an
        // array answer and no answer at all are all accepted.
        QTest::newRow("no result") << "http://a/z" << QJsonValue(QJsonObject{{"code", 0}}) << true << true;
        QTest::newRow("result of another kind")
            << "http://a/z" << QJsonValue(QJsonObject{{"result", QJsonObject{}}}) << true << true;
        QTest::newRow("array answer") << "http://a/z" << QJsonValue(QJsonArray{}) << true << true;
        QTest::newRow("no answer") << "http://a/z" << QJsonValue() << true << true;
        QTest::newRow("no host") << "http:///z" << yes << false << true;
        QTest::newRow("file") << "file:///etc/passwd" << yes << false << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << yes << false << true;
        QTest::newRow("relative") << "/app/?class=column" << yes << false << true;
        QTest::newRow("empty") << "" << yes << false << true;
    }

    void likeDecision()
    {
        QFETCH(QString, zang);
        QFETCH(QJsonValue, answer);
        QFETCH(bool, offered);
        QFETCH(bool, accepted);
        // Both checks are static, so this table builds no screen.
        QCOMPARE(ColumnDetailTableViewController::canLike(zang), offered);
        QCOMPARE(ColumnDetailTableViewController::isLikeAccepted(answer), accepted);
    }

    void rowTexts_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("monthYear");
        QTest::addColumn<QString>("time");
        // Each row gives one local time and the texts expected from it; for example, 2025-01-01
        // 00:30:00 gives the day "01", "01-2025" and "00:30:00", all zero-padded.
        QTest::newRow("afternoon") << localSeconds(2024, 6, 16, 14, 5, 9) << "2024.06.16"
                                   << "16"
                                   << "06-2024"
                                   << "14:05:09";
        QTest::newRow("31 December") << localSeconds(2024, 12, 31, 23, 59, 1) << "2024.12.31"
                                     << "31"
                                     << "12-2024"
                                     << "23:59:01";
        QTest::newRow("after midnight") << localSeconds(2025, 1, 1, 0, 30, 0) << "2025.01.01"
                                        << "01"
                                        << "01-2025"
                                        << "00:30:00";
    }

    void rowTexts()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, date);
        QFETCH(QString, day);
        QFETCH(QString, monthYear);
        QFETCH(QString, time);
        AvatarColumnCell avatarRow;
        // The avatar row gets senddate as decimal text and the article row gets it as a number, so
        // both input forms are covered.
        avatarRow.bindData(
            {{"writer", "电竞老K"}, {"title", "新闻"}, {"senddate", QString::number(seconds)}});
        QCOMPARE(avatarRow.sendDateLabel()->text(), date);
        QCOMPARE(avatarRow.nickNameLabel()->text(), "电竞老K");
        ColumnArticleCell articleRow;
        articleRow.bindData({{"title", "战报"}, {"senddate", seconds}, {"posts", 12}, {"click", "3400"}});
        QCOMPARE(articleRow.dayLabel()->text(), day);
        QCOMPARE(articleRow.monthAndYearLabel()->text(), monthYear);
        QCOMPARE(articleRow.timeLabel()->text(), time);
        // The article title is expected to carry two leading spaces before its text.
        QCOMPARE(articleRow.articleTitleLabel()->text(), "  战报");
        QCOMPARE(articleRow.articleCommentCountLabel()->text(), "12");
        QCOMPARE(articleRow.articleViewCountLabel()->text(), "3400");
    }

    // An article row shows its title on two lines from the top, above the counts; a longer title
    // ends the second line with "…".
    void articleTitleTakesTwoLines_data()
    {
        QTest::addColumn<int>("width");
        // The long title must wrap to exactly two lines at each of the three phone widths.
        for (const int width : {320, 375, 414})
            QTest::addRow("%d", width) << width;
    }
    void articleTitleTakesTwoLines()
    {
        QFETCH(int, width);
        ColumnArticleCell row;
        // In a row 90 high, the title is expected to start at y 10 and end above both count
        // labels.
        row.resize(width, 90);
        row.bindData(
            {{"title",
              QStringLiteral("专栏作者谈新赛季：各支战队的阵容变化与战术趋势分析，以及对总决赛的预测")},
             {"senddate", 1700000000},
             {"posts", 12},
             {"click", "3400"}});
        row.show();
        Label *title = row.articleTitleLabel();
        QVERIFY(title->isVisible());
        QCOMPARE(title->font().pixelSize(), 15);
        const QStringList lines = title->displayedLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.first().startsWith(QStringLiteral("  专栏作者")));
        // U+2026 is the ellipsis; the title is longer than two lines, so the second line is cut
        // with it.
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        QCOMPARE(title->y(), 10);
        QVERIFY(title->geometry().bottom() < row.articleViewCountLabel()->geometry().top());
        QVERIFY(title->geometry().bottom() < row.articleCommentCountLabel()->geometry().top());
        // A short title: one line at the top.
        row.bindData({{"title", QStringLiteral("战报")}});
        // Rebinding only the title reuses the same label; the short text then takes one line and
        // stays top-aligned.
        QCOMPARE(title->displayedLines(), QStringList{QStringLiteral("  战报")});
        QVERIFY(title->alignment().testFlag(Qt::AlignTop));
    }

    // The list: a refresh replaces the rows (pulling twice shows each column once), bad answers, and
    // the column address (the author id percent-encoded, no "appver").
    void columnList()
    {
        // The list lives on the stack and is never pushed, so answers are bound directly with
        // bindResponseObject instead of through the portal.
        ColumnListTableViewController list;
        list.bindData({{"key", "专栏"},
                       {"url", "http://127.0.0.1:1/app/?class=column"},
                       {"navigationController", QVariant::fromValue<QObject *>(navigation)}});
        // The list's own request parameters carry appver 2.0, while the column addresses it builds
        // below must not.
        QCOMPARE(list.parameters(), QVariantMap({{"appver", "2.0"}}));
        // Calling view() creates the view, so the table and the HUD exist before any answer is
        // bound.
        list.view();
        QJsonArray entries;
        for (int i = 0; i < 10; ++i)
            entries.append(QJsonObject{{"autherid", QString::number(i)}, {"writer", "作者"}});
        entries.append(3); // not a dictionary: left out
        const QJsonObject answer{{"data", QJsonObject{{"list", entries}}}};
        // Binding the same refresh answer twice still leaves 10 rows, because a refresh replaces
        // the rows rather than adding to them.
        list.bindResponseObject(answer, true);
        list.bindResponseObject(answer, true);
        QCOMPARE(list.tableView()->numberOfRowsInSection(0), 10);
        QVERIFY(list.tableView()->showsInfiniteScrolling());
        // A data field that is not a dictionary leaves the 10 rows as they were.
        list.bindResponseObject(QJsonObject{{"data", "x"}}, true);
        QCOMPARE(list.tableView()->numberOfRowsInSection(0), 10);
        // A list field that is not an array is expected to show the "数据错误" HUD and turn infinite
        // scrolling off.
        list.bindResponseObject(QJsonObject{{"data", QJsonObject{{"list", "x"}}}}, false);
        QVERIFY(hudTexts(list.view()).contains("数据错误"));
        QVERIFY(!list.tableView()->showsInfiniteScrolling());
        // The author id is percent-encoded as a query value: "7&x=1" becomes "7%26x%3D1", so its &
        // and = start no new parameters, while the number 8 is appended as "id=8".
        QCOMPARE(list.columnURLString({{"autherid", "7&x=1"}}),
                 "http://127.0.0.1:1/app/?class=column&id=7%26x%3D1");
        QCOMPARE(list.columnURLString({{"autherid", 8}}), "http://127.0.0.1:1/app/?class=column&id=8");
    }

    // From the portal: the list, a tap onto the column page, its header and like, "start" = 10.
    void columnFromThePortal()
    {
        PortalFixture portal;
        QVERIFY(portal.isRunning());
        auto *list = new ColumnListTableViewController;
        list->bindData({{"key", "专栏"},
                        {"url", columnsUrl()},
                        {"navigationController", QVariant::fromValue<QObject *>(navigation)}});
        navigation->pushViewController(list, false);
        // Advancing the virtual clock by 300 ms lets the list's load go ahead before the test
        // waits for three columns with nothing in flight.
        clock->advance(300);
        WAIT_VERIFY(list->list().size() == 3 && inFlight() == 0);
        // Selecting row 0 pushes a column page whose address is the list address plus "&id=7", the
        // author id of the first column in the portal data.
        list->didSelectRowAtIndexPath(list->tableView(), {0, 0});
        auto *column = qobject_cast<ColumnDetailTableViewController *>(navigation->topViewController());
        QVERIFY(column);
        QCOMPARE(column->url(), columnsUrl() + "&id=7");
        WAIT_VERIFY(column->data().size() == 10 && inFlight() == 0);
        QCOMPARE(column->nameLabel()->text(), "电竞老K");
        QCOMPARE(column->clickCountLabel()->text(), "128840");
        QVERIFY(column->likeButton()->isVisibleTo(column->view()));
        // The button shows the count from the column answer; after a successful like it reads "已赞
        // 563" (562 + 1) and is disabled.
        QCOMPARE(column->likeButton()->title(), "点赞 562");
        QVERIFY(column->tableView()->showsInfiniteScrolling());
        column->infiniteScroll();
        WAIT_VERIFY(column->data().size() == 12 && inFlight() == 0);
        const Portal::Request next = portal->requests(Portal::Service::Api, "/app/").last();
        // The next page asks from start 10, the number of articles already shown, keeps the
        // senddate order and leaves out appver.
        QCOMPARE(next.queryValue("start"), "10");
        QCOMPARE(next.queryValue("order"), "senddate");
        QVERIFY(!next.hasQuery("appver"));

        column->onLikeButtonPressed();
        WAIT_VERIFY(!column->likeButton()->isEnabled());
        QCOMPARE(column->likeButton()->title(), "已赞 563");
        QVERIFY(hudTexts(column->view()).contains("点赞成功"));
        // The like is sent to the API as a POST.
        QCOMPARE(portal->requests(Portal::Service::Api, "/app/").last().method, QByteArray("POST"));
    }

    // Each row sets how the portal answers the like, either with a body, content type and status
    // or with a dropped connection, and says whether the click should count.
    void likeOutcomes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<bool>("liked");
        QTest::newRow("refused") << QByteArray(R"({"result":"false"})") << QByteArray("application/json")
                                 << 200 << false << false;
        QTest::newRow("refused with 0")
            << QByteArray(R"({"result":0})") << QByteArray("text/html") << 200 << false << false;
        QTest::newRow("no answer") << QByteArray() << QByteArray() << 200 << true << false;
        // A 500 status refuses the like even though its body says true.
        QTest::newRow("server error")
            << QByteArray(R"({"result":true})") << QByteArray("application/json") << 500 << false << false;
        // Bodies that are not a refusal count as success, including an empty body, plain text and
        // an empty object.
        QTest::newRow("an answer of another form") << QByteArray(R"({"code":0,"msg":"ok"})")
                                                   << QByteArray("application/json") << 200 << false << true;
        QTest::newRow("an empty body")
            << QByteArray() << QByteArray("application/json") << 200 << false << true;
        QTest::newRow("text") << QByteArray("OK") << QByteArray("text/plain") << 200 << false << true;
        QTest::newRow("an empty object")
            << QByteArray("{}") << QByteArray("text/html") << 200 << false << true;
    }

    void likeOutcomes()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(int, status);
        QFETCH(bool, dropped);
        QFETCH(bool, liked);
        PortalFixture portal;
        // Column 8's portal data has a like count of 311, so success shows "已赞 312" and failure
        // keeps "点赞 311".
        ColumnDetailTableViewController *column = pushColumn(columnsUrl() + "&id=8");
        WAIT_VERIFY(!column->data().isEmpty() && inFlight() == 0);
        // The rule is set only after the first load has settled, so it affects the like request to
        // "/app/?type=zang" and not the column load.
        portal->setFailure("/app/?type=zang", dropped ? Portal::Failure::dropConnection()
                                                      : Portal::Failure::custom(body, contentType, status));
        QVERIFY(column->likeButton()->isVisible());
        // A real mouse click, so the button's connection to the like action is covered as well.
        QTest::mouseClick(column->likeButton(), Qt::LeftButton);
        // The HUD text tells success from failure; after a failure the button stays enabled so the
        // like can be retried.
        const QString said = liked ? "点赞成功" : "点赞失败，请重试";
        WAIT_VERIFY(inFlight() == 0 && hudTexts(column->view()).contains(said));
        if (liked) {
            QVERIFY(!column->likeButton()->isEnabled());
            QCOMPARE(column->likeButton()->title(), "已赞 312");
        } else {
            QVERIFY(column->likeButton()->isEnabled());
            QCOMPARE(column->likeButton()->title(), "点赞 311");
        }
    }

    // An answer of the previous sort, arriving after the strip changed, is dropped: a slow next page
    // and a slow first page alike.
    void staleSortAnswersDropped()
    {
        PortalFixture portal;
        // Delays now run on the virtual clock, so the 500 ms hold below ends only when the test
        // advances the clock.
        portal.delayOnVirtualClock();
        ColumnDetailTableViewController *column = pushColumn(columnsUrl() + "&id=7");
        WAIT_VERIFY(column->data().size() == 10 && inFlight() == 0);
        // Every later request with order=senddate is held for 500 ms; the first page has already
        // arrived.
        portal->setFailure("/app/?order=senddate", Portal::Failure::delay(500));
        column->infiniteScroll();
        column->pullToRefresh(); // a slow refresh of the same sort
        // Three requests in all: the first page, the held next page and the held refresh.
        WAIT_COMPARE(portal->requests(Portal::Service::Api, "/app/").size(), 3);
        // Selecting segment 1 switches the sort to click; that request is not held, so it is
        // answered while the two senddate requests are still in flight.
        column->onSelectedIndex(1, column->segmentedControl());
        QCOMPARE(column->order(), "click");
        WAIT_VERIFY(inFlight() == 2);
        // The first row of the click sort is recorded, so the check after the hold can show that
        // the late senddate answers neither replaced nor extended the rows.
        const QString topByClicks = column->data().value(0).toMap().value("id").toString();
        QCOMPARE(column->data().size(), 10);
        // Releasing the hold delivers both old answers; the data must still be the same 10 rows
        // sorted by clicks.
        clock->advance(500);
        WAIT_COMPARE(inFlight(), 0);
        QCOMPARE(column->data().size(), 10);
        QCOMPARE(column->data().value(0).toMap().value("id").toString(), topByClicks);
        // The click request was the last one sent; the late answers started no new request.
        QCOMPARE(portal->requests(Portal::Service::Api, "/app/").last().queryValue("order"), "click");
    }

    // A column answered keeps its date under the column's address for the pull header; when the
    // offline copy stands in, the date stays the copy's own.
    void columnKeepsTheDateOfItsAnswer()
    {
        PortalFixture portal;
        const QString url = columnsUrl() + "&id=7";
        // Both screens use this one address, so they share the cached answer's date for this
        // request.
        const QNetworkRequest request{QUrl(url)};
        ColumnDetailTableViewController *column = pushColumn(url);
        WAIT_VERIFY(column->data().size() == 10 && inFlight() == 0);
        // The date stored with the cached answer, expected within a second of the scheduler's
        // current time.
        const QDateTime answered = QXCommon::getCachedDateForRequest(request);
        // Stored to the second or finer.
        QVERIFY(answered.isValid() && std::abs(answered.msecsTo(Scheduler::now())) < 1000);
        // The pull-to-refresh header shows the date of the cached answer, not a date of its own.
        QCOMPARE(PullToRefresh::pullToRefreshView(column->tableView())->lastRefreshDate(), answered);

        // A minute passes, so a fresh answer would carry a date different from the stored one.
        clock->advance(60 * 1000);
        navigation->popViewControllerAnimated(false);
        // Column requests now fail with a server error, so the second screen shows the offline
        // copy.
        portal->setFailure("/app/?class=column", Portal::Failure::serverError());
        ColumnDetailTableViewController *offline = pushColumn(url);
        WAIT_VERIFY(offline->data().size() == 10 && inFlight() == 0);
        // Falling back rewrites neither the stored date nor the header's; both keep the first
        // answer's date.
        QCOMPARE(QXCommon::getCachedDateForRequest(request), answered);
        QCOMPARE(PullToRefresh::pullToRefreshView(offline->tableView())->lastRefreshDate(), answered);
    }

    // A column answer that is not a non-empty array with a dictionary first changes nothing.
    void unusableColumnAnswerChangesNothing_data()
    {
        // Each body answers the refresh: an empty array, arrays whose first element is not a
        // dictionary, and a lone object.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty array") << QByteArray("[]");
        QTest::newRow("number first") << QByteArray("[1]");
        QTest::newRow("text first") << QByteArray(R"(["x",{"name":"y"}])");
        QTest::newRow("object") << QByteArray(R"({"name":"y"})");
    }

    void unusableColumnAnswerChangesNothing()
    {
        QFETCH(QByteArray, body);
        PortalFixture portal;
        ColumnDetailTableViewController *column = pushColumn(columnsUrl() + "&id=9");
        // Column 9 has 5 articles in the portal data; its rows and its name must survive the
        // unusable refresh.
        WAIT_VERIFY(column->data().size() == 5 && inFlight() == 0);
        // Only the body is set, with no content type or status, and it applies to every column
        // request that follows.
        portal->setFailure("/app/?class=column", Portal::Failure::custom(body));
        column->pullToRefresh();
        WAIT_COMPARE(inFlight(), 0);
        QCOMPARE(column->data().size(), 5);
        QCOMPARE(column->nameLabel()->text(), "手游观察");
        QCOMPARE(column->tableView()->numberOfRowsInSection(0), 5);
    }

    void rowsOpenByType_data()
    {
        // "pic" rows open the picture page, while "news" and "video" both open the news detail
        // screen.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("screen");
        QTest::newRow("pic") << "pic"
                             << "PicturePageViewController";
        QTest::newRow("news") << "news"
                              << "NewsDetailViewController";
        QTest::newRow("video") << "video"
                               << "NewsDetailViewController";
    }

    void rowsOpenByType()
    {
        QFETCH(QString, type);
        QFETCH(QString, screen);
        // With an empty address, the row is bound directly with bindTableViewResponseObject, so no
        // request is needed.
        ColumnDetailTableViewController *column = pushColumn(QString());
        column->bindTableViewResponseObject(
            QJsonArray{
                QJsonObject{{"id", "42"}, {"type", type}, {"title", "标题"}, {"html5", "http://a/42"}}},
            true);
        column->didSelectRowAtIndexPath(column->tableView(), {0, 0});
        auto *opened = qobject_cast<NamedScreen *>(navigation->topViewController());
        QVERIFY(opened);
        QCOMPARE(opened->name, screen);
        // The opened screen is bound with the row's id as "aid" and its html5 address as "url".
        QCOMPARE(opened->lastBound().value("aid").toString(), "42");
        QCOMPARE(opened->lastBound().value("url").toString(), "http://a/42");
    }
};

// QTEST_MAIN supplies main with a QApplication, which the widgets built by these tests need.
QTEST_MAIN(TestColumns)
#include "tst_columns.moc"
