// The special page: its request, the header and rows it binds, a refused refresh (rows gone from the
// screen too, so a later tap reads nothing), paging and a tap; the first page from the stand-in portal.
#include "Articles/ReadNewsManager.h"
#include "Articles/SpecialTableViewController.h"
#include "Common/QXCommon.h"
#include "NamedScreen.h"
#include "NavigationWindowFixture.h"
#include "PortalFixture.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"
#include "Wait.h"

#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Foundation/UserDefaults.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/Window.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTest>

#include <optional>

namespace {
using namespace ScreenTestHelpers;

// Builds count rows whose aids are firstId, firstId + 1, and so on, as text. Only the first row
// has type "special"; the others are "news". For example, rows(4, 11) gives aids 11 to 14.
QJsonArray rows(int count, int firstId = 1)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject{{"aid", QString::number(firstId + i)},
                                {"title", QString("专题新闻%1").arg(firstId + i)},
                                {"type", i == 0 ? "special" : "news"}});
    return rows;
}

// Wraps a list in the success shape the page binds: code 1, plus a data object with a title, a
// header picture, a description and the list. The list may be any JSON value, so the rows can test
// refused lists.
QJsonObject answer(const QJsonValue &list, const QString &title = "夏季赛专题")
{
    return QJsonObject{{"code", 1},
                       {"data", QJsonObject{{"title", title},
                                            {"toppaper", "http://127.0.0.1:1/top.jpg"},
                                            {"description", "一年一度的夏季赛。"},
                                            {"list", list}}}};
}
} // namespace

// init sets up a navigation window for every test and cleanup tears it down. The read marks are
// reloaded so that taps in one test do not count in the next.
class TestSpecialPage : public QObject, private NavigationWindowFixture
{
    Q_OBJECT

    SpecialTableViewController *pushSpecial(const QVariant &aid)
    {
        // The aid is bound before the push, so the page has its id by the time it shows. Pushing
        // without animation makes it the top controller at once.
        auto *special = new SpecialTableViewController;
        special->bindData({{"aid", aid}, {"type", "special"}});
        navigation->pushViewController(special, false);
        return special;
    }

private slots:
    // Registers NamedScreen as NewsDetailViewController under Main, so the screen a tap opens can
    // be checked by its name and the data bound to it.
    void initTestCase() { NamedScreen::registerAll("Main", {"NewsDetailViewController"}); }

    void init()
    {
        setUpNavigationWindow();
        ReadNewsManager::manager()->reload();
    }

    void cleanup() { tearDownNavigationWindow(); }

    void registeredByName()
    {
        QVERIFY(qobject_cast<SpecialTableViewController *>(
            Storyboard::instantiate("Main", "SpecialTableViewController")));
    }

    void requestAddress_data()
    {
        // The aid is used as text whether it is given as a number or a string, and it is escaped
        // as a query value: "&", "=" and a space become %26, %3D and %20. A missing or blank aid
        // gives no address at all.
        QTest::addColumn<QVariant>("aid");
        QTest::addColumn<QString>("path");
        QTest::newRow("text") << QVariant("5001") << "/app/?aid=5001&appver=2.1";
        QTest::newRow("number") << QVariant(5001) << "/app/?aid=5001&appver=2.1";
        QTest::newRow("escaped") << QVariant("5&x=1 2") << "/app/?aid=5%26x%3D1%202&appver=2.1";
        QTest::newRow("missing") << QVariant() << "";
        QTest::newRow("blank") << QVariant("  ") << "";
    }

    void requestAddress()
    {
        QFETCH(QVariant, aid);
        QFETCH(QString, path);
        SpecialTableViewController special;
        special.bindData({{"aid", aid}});
        // The expected address is the Api host followed by the path, or an empty string when the
        // row has no path.
        QCOMPARE(special.URLString(),
                 path.isEmpty() ? QString() : Settings::host(Settings::Host::Api) + path);
        // With no address, showing the view, pulling and scrolling must start no request, so
        // nothing is in flight.
        if (path.isEmpty()) {
            // Without an id nothing is asked.
            special.view();
            special.pullToRefresh();
            special.infiniteScroll();
            QCOMPARE(inFlight(), 0);
        }
    }

    // A refused refresh empties the rows on screen as well: a tap on a row the list no longer has
    // opens nothing and reads nothing.
    void refusedRefreshThenTap_data()
    {
        // body is the refreshed answer. message tells whether the "数据错误" hud shows. title is the
        // navigation title afterwards. A body without a data object keeps the first title. A data
        // object sets its title even when its list is refused. Only the list that is not an array
        // shows the message.
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<bool>("message");
        QTest::addColumn<QString>("title");
        QTest::newRow("no data") << QJsonValue(QJsonObject{{"code", 0}}) << false << "夏季赛专题";
        QTest::newRow("not an object") << QJsonValue(QJsonArray{1, 2}) << false << "夏季赛专题";
        QTest::newRow("list not an array") << QJsonValue(answer("x", "新标题")) << true << "新标题";
        QTest::newRow("list of non-objects")
            << QJsonValue(answer(QJsonArray{1, "a"}, "新标题")) << false << "新标题";
    }

    void refusedRefreshThenTap()
    {
        QFETCH(QJsonValue, body);
        QFETCH(bool, message);
        QFETCH(QString, title);
        SpecialTableViewController *special = pushSpecial("5001");
        // A full first page of ten rows turns infinite scrolling on.
        special->bindResponseObject(answer(rows(10)), true);
        QCOMPARE(special->tableView()->numberOfRowsInSection(0), 10);
        QVERIFY(special->tableView()->showsInfiniteScrolling());
        // The refused refresh clears both the list and the table, whatever the body is.
        special->bindResponseObject(body, true);
        QCOMPARE(special->list().size(), 0);
        QCOMPARE(special->tableView()->numberOfRowsInSection(0), 0);
        QCOMPARE(hudTexts(special->view()).contains("数据错误"), message);
        QCOMPARE(special->navigationItem()->title(), title);
        // Row 3 held aid 4 before the refresh. With no rows, the tap pushes nothing and marks
        // nothing read.
        special->didSelectRowAtIndexPath(special->tableView(), {0, 3});
        QCOMPARE(navigation->topViewController(), special);
        QCOMPARE(ReadNewsManager::manager()->statusOfAid("4"), 0);
    }

    void headerAndPaging()
    {
        SpecialTableViewController *special = pushSpecial("5001");
        // pushSpecial gives a page whose header view is later compared through a QPointer.
        special->bindResponseObject(answer(rows(10)), true);
        QPointer<QWidget> header = special->tableView()->tableHeaderView();
        QVERIFY(header);
        QVERIFY(special->descriptionLabel());
        QCOMPARE(special->descriptionLabel()->text(), "一年一度的夏季赛。");
        // The header picture is scaled from the screen width at 66 to 320. The description sits 8
        // below it, and the header ends 8 below the description. On a 320-wide screen, for
        // example, the picture is 66 high and the label starts at 74.
        const qreal picture = Window::screenSize().width() * 66.0 / 320.0;
        QCOMPARE(special->descriptionLabel()->y(), qRound(picture + 8));
        // geometry().bottom() is the last pixel row inside the label, hence the + 1.
        QCOMPARE(header->height(), special->descriptionLabel()->geometry().bottom() + 1 + 8);
        // A further page is appended and replaces the header; a short one ends the paging.
        special->bindResponseObject(answer(rows(4, 11), "换标题"), false);
        // false means a further page, so rows are appended: 10 + 4 = 14. The page of 4 is shorter
        // than the first page of 10, which ends infinite scrolling.
        QCOMPARE(special->tableView()->numberOfRowsInSection(0), 14);
        // The old header is deleted later, so the deferred deletes are run before the QPointer is
        // expected to be null. A new header has taken its place.
        flushDeletes();
        QVERIFY(!header);
        QVERIFY(special->tableView()->tableHeaderView());
        QCOMPARE(special->navigationItem()->title(), "换标题");
        QVERIFY(!special->tableView()->showsInfiniteScrolling());
    }

    // A "special" row opens as an article here; the tap records the read mark and the recent id.
    void tapOpensTheArticle()
    {
        SpecialTableViewController *special = pushSpecial("5001");
        special->bindResponseObject(answer(rows(3)), true);
        // Row 0 has type "special", yet it opens the detail screen, bound with its aid and its
        // type.
        special->didSelectRowAtIndexPath(special->tableView(), {0, 0});
        auto *opened = qobject_cast<NamedScreen *>(navigation->topViewController());
        QVERIFY(opened);
        QCOMPARE(opened->name, "NewsDetailViewController");
        QCOMPARE(opened->lastBound(), QVariantMap({{"aid", "1"}, {"type", "special"}}));
        QCOMPARE(ReadNewsManager::manager()->statusOfAid("1"), 1);
        // The recent-ids text holds the aid followed by a comma.
        QVERIFY(QXCommon::getCacheNewsID().contains("1,"));
    }

    void pagesFromThePortal()
    {
        PortalFixture portal;
        QVERIFY(portal.isRunning());
        SpecialTableViewController *special = pushSpecial("5001");
        // The page loads as it opens: title, header picture and the first rows, without a pull.
        clock->advance(HTTPTableViewController::kPullDelayMs);
        WAIT_VERIFY(special->list().size() == 10 && inFlight() == 0);
        QCOMPARE(special->navigationItem()->title(), "夏季职业联赛全程报道");
        QVERIFY(special->descriptionLabel() && special->descriptionLabel()->isVisible());
        QVERIFY(!special->descriptionLabel()->text().isEmpty());
        QCOMPARE(special->tableView()->visibleCells().isEmpty(), false);
        // The portal's next page brings the list to 12. Its request carries start=10, the number
        // of rows already loaded, together with the aid and appver.
        special->infiniteScroll();
        WAIT_VERIFY(special->list().size() == 12 && inFlight() == 0);
        const Portal::Request last = portal->requests(Portal::Service::Api, "/app/").last();
        QCOMPARE(last.queryValue("aid"), "5001");
        QCOMPARE(last.queryValue("start"), "10");
        QCOMPARE(last.queryValue("appver"), "2.1");
    }
};

QTEST_MAIN(TestSpecialPage)
#include "tst_special_page.moc"
