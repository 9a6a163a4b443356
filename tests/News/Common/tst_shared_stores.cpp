// The small stores of QXCommon in the user defaults, the string checks and the relative dates.
#include "Common/QXCommon.h"
#include "Common/QXUser.h"
#include "TestDataFolder.h"

#include "Foundation/Scheduler.h"
#include "Foundation/UserDefaults.h"
#include "Services/FakeKeychain.h"
#include "Services/Services.h"

#include <QTest>
#include <QTimeZone>

#include <ctime>
#include <optional>

class TestSharedStores : public QObject
{
    Q_OBJECT

    std::optional<TestDataFolder> folder;

private slots:
    // TZ is set before tzset so C library local-time conversions follow it. The keychain is
    // installed once, here, before any test function runs.
    void initTestCase()
    {
        // Dates are shown in local time: the tests pin the zone.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
        Services::setKeychain(std::make_unique<FakeKeychain>());
    }
    // Each test function gets a newly constructed TestDataFolder, and cleanup destroys it, so no
    // test function shares an instance with another.
    void init() { folder.emplace(); }
    void cleanup() { folder.reset(); }

    // Only a non-empty string is valid. safeString turns both null forms (an invalid variant and a
    // nullptr) into a null QString and returns the number and the list unchanged.
    void stringChecks_data()
    {
        QTest::addColumn<QVariant>("object");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QVariant>("safe");
        QTest::newRow("text") << QVariant("a") << true << QVariant("a");
        QTest::newRow("empty text") << QVariant("") << false << QVariant("");
        QTest::newRow("number") << QVariant(12) << false << QVariant(12);
        QTest::newRow("nil") << QVariant() << false << QVariant(QString());
        QTest::newRow("null object") << QVariant::fromValue(nullptr) << false << QVariant(QString());
        QTest::newRow("list") << QVariant(QVariantList{"a"}) << false << QVariant(QVariantList{"a"});
    }
    void stringChecks()
    {
        QFETCH(QVariant, object);
        QFETCH(bool, valid);
        QFETCH(QVariant, safe);
        QCOMPARE(QXCommon::stringValid(object), valid);
        QCOMPARE(QXCommon::safeString(object), safe);
    }

    // Trace: ids 1 to 5 fill the list, adding 3 again changes nothing, and 6 pushes out the
    // oldest, 1. The getter joins the ids, each followed by a comma.
    void recentNewsKeepsTheLastFiveOnce()
    {
        QCOMPARE(QXCommon::getCacheNewsID(), QString());
        for (const char *id : {"1", "2", "3", "4", "5"})
            QXCommon::cacheNewsID(id);
        QXCommon::cacheNewsID("3"); // already there: keeps its place
        QCOMPARE(QXCommon::getCacheNewsID(), QString("1,2,3,4,5,"));
        QXCommon::cacheNewsID("6");
        QCOMPARE(QXCommon::getCacheNewsID(), QString("2,3,4,5,6,"));
        // Written to disk at once.
        UserDefaults::resetStandard();
        // After the reset the key recommendNews holds a list of separate id strings, not the
        // joined text.
        QCOMPARE(UserDefaults::standard().arrayForKey("recommendNews"),
                 QVariantList({"2", "3", "4", "5", "6"}));
        // A stored value of another type starts the list afresh.
        UserDefaults::standard().setValue("recommendNews", "broken");
        // The broken value is dropped entirely, so only the new id remains.
        QXCommon::cacheNewsID("7");
        QCOMPARE(QXCommon::getCacheNewsID(), QString("7,"));
    }

    // An id given as an int and the same id given as text reach the same record, and caching an
    // existing id replaces its record instead of adding a second one.
    void favouritesByTheIdsText()
    {
        QVERIFY(!QXCommon::getAllCollect().isValid());
        const QVariantMap record{{"aid", "12"}, {"title", "英雄上线"}};
        QXCommon::cacheCollectId(12, record);
        QCOMPARE(QXCommon::getCollectDataForId("12"), record);
        QCOMPARE(QXCommon::getCollectDataForId(12), record);
        const QVariantMap newer{{"aid", "12"}, {"title", "新"}};
        QXCommon::cacheCollectId("12", newer); // the same favourite, replaced
        QCOMPARE(QXCommon::getAllCollect().toList(), QVariantList{newer});
        QXCommon::cacheCollectId(7, {{"aid", 7}});
        QCOMPARE(QXCommon::getAllCollect().toList().size(), 2);

        UserDefaults::resetStandard();
        QCOMPARE(QXCommon::getCollectDataForId(12), newer);
        QXCommon::uncacheCollectId(12);
        QXCommon::uncacheCollectId("7");
        QXCommon::uncacheCollectId(99); // nothing stored: nothing written
        QCOMPARE(QXCommon::getCollectDataForId(12), QVariantMap());
        // Removing every favourite leaves a valid empty list, whereas before anything was cached
        // (checked at the start) the value is invalid.
        const QVariant all = QXCommon::getAllCollect();
        QVERIFY(all.isValid()); // an empty list, not nothing
        QCOMPARE(all.toList(), QVariantList());
    }

    // Each new keyword goes to the front, a repeated one keeps its place, deleting an absent word
    // changes nothing, and deleteAllSearchKeywords returns the store to its invalid, never-written
    // state.
    void searchHistoryNewestFirstWithoutDuplicates()
    {
        QVERIFY(!QXCommon::getAllSearchKeywords().isValid());
        QXCommon::cacheSearchKeyword("剑圣");
        QXCommon::cacheSearchKeyword("亚索");
        QXCommon::cacheSearchKeyword("盖伦");
        QXCommon::cacheSearchKeyword("剑圣"); // stays where it is
        QCOMPARE(QXCommon::getAllSearchKeywords().toList(), QVariantList({"盖伦", "亚索", "剑圣"}));
        QXCommon::deleteSearchKeyword("亚索");
        QXCommon::deleteSearchKeyword("none");
        UserDefaults::resetStandard();
        QCOMPARE(QXCommon::getAllSearchKeywords().toList(), QVariantList({"盖伦", "剑圣"}));
        QXCommon::deleteAllSearchKeywords();
        QVERIFY(!QXCommon::getAllSearchKeywords().isValid());
    }

    // Counts are rounded down: 3599 s is 59.98 minutes and gives 59, 86399 s gives 23 hours and
    // 604799 s gives 6 days. From 604800 s on, the text is an absolute date, which the test builds
    // itself.
    void relativeDates_data()
    {
        QTest::addColumn<double>("ago");
        QTest::addColumn<QString>("text");
        QTest::newRow("now") << 0.0 << "刚刚"; // never an empty text
        QTest::newRow("future") << -30.0 << "刚刚";
        QTest::newRow("1 s") << 1.0 << "刚刚";
        QTest::newRow("119 s") << 119.0 << "刚刚";
        QTest::newRow("120 s") << 120.0 << "2分钟前";
        QTest::newRow("3599 s") << 3599.0 << "59分钟前";
        QTest::newRow("3600 s") << 3600.0 << "1小时前";
        QTest::newRow("86399 s") << 86399.0 << "23小时前";
        QTest::newRow("86400 s") << 86400.0 << "1天前";
        QTest::newRow("604799 s") << 604799.0 << "6天前";
        QTest::newRow("a week") << 604800.0 << "week";
    }
    void relativeDates()
    {
        QFETCH(double, ago);
        QFETCH(QString, text);
        VirtualClock clock; // "now" stands still
        // The expected dates are computed from Scheduler::now, so the function under test must
        // read the same frozen clock for boundaries such as exactly 120 s to match.
        const double now = double(Scheduler::now().toMSecsSinceEpoch()) / 1000.0;
        if (text == "week") {
            const QDateTime then =
                QDateTime::fromMSecsSinceEpoch(qint64((now - ago) * 1000), QTimeZone("Asia/Shanghai"));
            text = then.toString("MM月dd日 HH时mm分");
        }
        const QString result = QXCommon::dateStringWithTimeIntervalSince1970(now - ago);
        QCOMPARE(result, text);
        // QCOMPARE treats a null and an empty QString as equal, so this line also checks that the
        // result's null state matches.
        QCOMPARE(result.isNull(), text.isNull());
    }

    void olderDatesInLocalTime()
    {
        // 1700000000 is 2023-11-15 06:13:20 in Beijing time.
        QCOMPARE(QXCommon::dateStringWithTimeIntervalSince1970(1700000000.0), QString("11月15日 06时13分"));
    }

    void calendarDate()
    {
        // 1700000000 is 2023-11-15 06:13:20 in Beijing time.
        QCOMPARE(QXCommon::getDateYMD("1700000000123"), QString("2023年11月15日"));
        QCOMPARE(QXCommon::getDateYMD(qlonglong(1700000000)), QString("2023年11月15日"));
    }

    // Name and avatar come from the shared QXUser, authorid is a null string because no id was
    // set, and anonymous comes out as 0 even though 1 was passed in.
    void commentRecordCarriesTheSession()
    {
        QXUser *user = QXUser::sharedInstance();
        user->setName("剑圣");
        user->setAvatar("http://127.0.0.1/a.png");
        const QVariantMap comment = QXCommon::makeCommentWithData({{"msg", "好"}, {"anonymous", 1}});
        QCOMPARE(comment.value("msg"), QVariant("好"));
        QCOMPARE(comment.value("anonymous"), QVariant(0));
        QCOMPARE(comment.value("author"), QVariant("剑圣"));
        QCOMPARE(comment.value("avatar"), QVariant("http://127.0.0.1/a.png"));
        QCOMPARE(comment.value("authorid"), QVariant(QString()));
        // Resetting the shared user keeps this name and avatar from reaching later tests.
        QXUser::resetSharedInstance();
    }

    // Saved entries come back with each map wrapped under dataSource, newest first. Saving an
    // entry that is already stored moves it to the front without adding a copy, and an index past
    // the end removes nothing.
    void savedTalents()
    {
        QVERIFY(!QXCommon::getAllCollectionTalentData().isValid());
        const QVariantMap first{{"heroInfo", QVariantMap{{"ID", 1}}},
                                {"selectedTalents", QVariantMap{{"a", 1}}}};
        const QVariantMap second{{"heroInfo", QVariantMap{{"ID", "2"}}},
                                 {"selectedTalents", QVariantMap{{"b", 2}}}};
        QXCommon::saveCollectionTalentData(first);
        QXCommon::saveCollectionTalentData(second);
        // Unwraps each stored entry to its dataSource map, so the comparisons can use the maps
        // that were passed in.
        const auto sources = [] {
            QVariantList list;
            for (const QVariant &entry : QXCommon::getAllCollectionTalentData().toList())
                list << entry.toMap().value("dataSource");
            return list;
        };
        QCOMPARE(sources(), QVariantList({second, first}));
        QXCommon::saveCollectionTalentData(first); // known: moves to the front
        QCOMPARE(sources(), QVariantList({first, second}));
        QXCommon::removeCollectionTalentDataWithIndex(5); // outside: nothing
        QXCommon::removeCollectionTalentDataWithIndex(0);
        QCOMPARE(sources(), QVariantList({second}));
    }
};

QTEST_MAIN(TestSharedStores)
#include "tst_shared_stores.moc"
