// The favourites list: the records of one kind from the stored favourites (records that are not
// dictionaries or have no kind left out), "暂无收藏" when there are none, and a tap through the router.
#include "Articles/CollectListViewController.h"
#include "Articles/NewsCell.h"
#include "Common/QXCommon.h"
#include "NamedScreen.h"
#include "NavigationWindowFixture.h"
#include "PointerDrag.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"

#include "Foundation/Scheduler.h"
#include "Foundation/UserDefaults.h"
#include "UI/NavigationController.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/Window.h"

#include <QLabel>
#include <QTest>

#include <optional>

namespace {
using namespace ScreenTestHelpers;

// Builds one stored favourite whose title is "收藏" followed by its id, so record("4", "news",
// "pic") has the title "收藏4", collectType "news" and type "pic".
QVariantMap record(const QString &aid, const QVariant &collectType, const QString &type = "news")
{
    QVariantMap record{{"aid", aid}, {"title", "收藏" + aid}, {"type", type}};
    // An invalid QVariant leaves the "collectType" key out altogether, so a record "without a
    // kind" has no key at all rather than an empty one.
    if (collectType.isValid())
        record.insert("collectType", collectType);
    return record;
}

// Only labels visible within the screen's view count, so a hidden placeholder label that still
// holds the text does not match.
bool showsText(ViewController *screen, const QString &text)
{
    for (QLabel *label : screen->view()->findChildren<QLabel *>())
        if (label->text() == text && label->isVisibleTo(screen->view()))
            return true;
    return false;
}
} // namespace

// The navigation, window and clock used below come from the fixture, which is rebuilt before each
// test and torn down after it.
class TestFavourites : public QObject, private NavigationWindowFixture
{
    Q_OBJECT

    CollectListViewController *pushList(const QString &collectType)
    {
        auto *screen = qobject_cast<CollectListViewController *>(
            Storyboard::instantiate("Main", "CollectListViewController"));
        // The kind is bound before the push, and the screen is returned so each test can inspect
        // its table.
        screen->bindData({{"collectType", collectType}});
        navigation->pushViewController(screen, false);
        return screen;
    }

private slots:
    void initTestCase()
    {
        // Makes these two storyboard names produce a NamedScreen, so a test can read which screen
        // a tap opened from its name.
        NamedScreen::registerAll("Main", {"NewsDetailViewController", "PicturePageViewController"});
    }

    void init() { setUpNavigationWindow(); }

    void cleanup() { tearDownNavigationWindow(); }

    void recordsOfType_data()
    {
        QTest::addColumn<QString>("collectType");
        QTest::addColumn<QStringList>("aids");
        // Traced through the stored list below: "1" (news) is kept, the string, "2" with no kind,
        // 12 and the one-element list are dropped, "3" is bbs, "4" is kept because only
        // collectType is matched and its type "pic" is not, and "5" has kind 7.
        QTest::newRow("news") << "news" << QStringList{"1", "4"};
        QTest::newRow("bbs") << "bbs" << QStringList{"3"};
        QTest::newRow("other") << "cos" << QStringList{};
        // An empty kind matches nothing, not even record "2", which has no kind.
        QTest::newRow("none") << "" << QStringList{};
    }

    void recordsOfType()
    {
        QFETCH(QString, collectType);
        QFETCH(QStringList, aids);
        const QVariantList stored{
            record("1", "news"), QVariant("not a record"),   record("2", QVariant()), record("3", "bbs"),
            QVariant(12),        record("4", "news", "pic"), record("5", 7),          QVariantList{1}};
        QStringList listed;
        // The kept records come back in their input order, which is why the expected list is "1"
        // then "4".
        for (const QVariant &kept : CollectListViewController::recordsOfType(stored, collectType))
            listed << kept.toMap().value("aid").toString();
        QCOMPARE(listed, aids);
    }

    // Records written to the defaults file as another client version or a damaged file may leave them.
    void listFromTheDefaultsFile()
    {
        const QVariantMap records{{"1", record("1", "news")},
                                  {"2", QVariant("broken")},
                                  {"3", record("3", QVariant())},
                                  {"4", record("4", "news", "pic")},
                                  {"5", QVariantList{record("5", "news")}}};
        // Writing, syncing to disk and then resetting the defaults makes the list read the records
        // back from the file rather than from memory.
        UserDefaults::standard().setValue("CacheCollectUserInfoKey", records);
        QVERIFY(UserDefaults::standard().synchronize());
        UserDefaults::resetStandard();

        CollectListViewController *list = pushList("news");
        QCOMPARE(list->title(), "我的收藏");
        // Only "1" and "4" qualify, so row 1 of section 0 is record "4", whose type is "pic".
        QCOMPARE(list->tableView()->numberOfRowsInSection(0), 2);
        auto *cell = qobject_cast<NewsCell *>(list->tableView()->cellForRowAtIndexPath({0, 1}));
        QVERIFY(cell);
        // The stored records carry no "read" value, so the cell shows them as unread.
        QVERIFY(!NewsCell::isRead(cell->data()));
        QVERIFY(!showsText(list, "暂无收藏"));
        // A picture set opens the pager, bound with its id.
        list->didSelectRowAtIndexPath(list->tableView(), {0, 1});
        auto *opened = qobject_cast<NamedScreen *>(navigation->topViewController());
        QVERIFY(opened);
        QCOMPARE(opened->name, "PicturePageViewController");
        // The pager is bound with nothing but the record's aid.
        QCOMPARE(opened->lastBound(), QVariantMap({{"aid", "4"}}));
    }

    // A sideways drag across a row opens nothing; a double click on it opens one screen, and one Esc
    // comes back.
    void dragAndDoubleClickOnARow()
    {
        UserDefaults::standard().setValue(
            "CacheCollectUserInfoKey", QVariantMap{{"1", record("1", "news")}, {"2", record("2", "news")}});
        CollectListViewController *list = pushList("news");
        TableView *table = list->tableView();
        QCOMPARE(table->numberOfRowsInSection(0), 2);
        // The row rectangle is in the table's content coordinates; it is mapped into the table and
        // then into the window, because the drag and the double click are sent in window
        // coordinates.
        const QPoint centre = table->mapTo(
            &*window, table->mapFromContent(table->rectForRowAtIndexPath({0, 0}).center()).toPoint());
        PointerDrag pointer(&*window);
        // A drag of 250 across the row centre, level from end to end.
        pointer.drag(centre - QPoint(125, 0), centre + QPoint(125, 0));
        clock->advance(1000);
        QCOMPARE(navigation->topViewController(), list);

        // Moving Qt's mouse timestamp on by a second keeps the double click from being merged with
        // the drag's release.
        QTest::lastMouseTimestamp += 1000;
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, centre);
        clock->advance(1000);
        // Three controllers: the fixture's root, the list, and exactly one screen opened by the
        // double click.
        QCOMPARE(navigation->viewControllers().size(), 3);
        QVERIFY(qobject_cast<NamedScreen *>(navigation->topViewController()));
        pointer.key(Qt::Key_Escape);
        clock->advance(1000);
        QCOMPARE(navigation->topViewController(), list);
    }

    void emptyStoreSaysSo_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("nothing stored") << QVariant();
        QTest::newRow("all removed") << QVariant(QVariantMap{});
        // A store holding only bbs records still yields no news rows.
        QTest::newRow("only other kinds") << QVariant(QVariantMap{{"3", record("3", "bbs")}});
        // A list holding a valid news record counts as empty: the store has to be a dictionary.
        QTest::newRow("not a dictionary") << QVariant(QVariantList{record("1", "news")});
    }

    void emptyStoreSaysSo()
    {
        QFETCH(QVariant, stored);
        // The "nothing stored" row writes nothing, so the key stays as the fixture left it.
        if (stored.isValid())
            UserDefaults::standard().setValue("CacheCollectUserInfoKey", stored);
        CollectListViewController *list = pushList("news");
        QCOMPARE(list->tableView()->numberOfRowsInSection(0), 0);
        QVERIFY(showsText(list, "暂无收藏"));
    }
};

QTEST_MAIN(TestFavourites)
#include "tst_favourites.moc"
