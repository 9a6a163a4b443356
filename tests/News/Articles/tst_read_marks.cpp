// The read marks and the recently opened ids per channel in the user defaults.
#include "Articles/ReadNewsManager.h"
#include "Articles/ScanManager.h"
#include "TestDataFolder.h"

#include "Foundation/UserDefaults.h"

#include <QTest>

#include <optional>

// Each test starts on an empty TestDataFolder with the stores reloaded from it. The
// ReadNewsManager singleton is shared by all tests, so it is reloaded, never recreated.
class TestReadMarks : public QObject
{
    Q_OBJECT

    std::optional<TestDataFolder> folder;

    // The stores as a new launch sees them: the defaults and the marks read again from the file.
    static void relaunch()
    {
        // The defaults are reset before the manager reloads, so the reload reads the marks from
        // the reset store and not from values this run still holds.
        UserDefaults::resetStandard();
        ReadNewsManager::manager()->reload();
    }

private slots:
    void init()
    {
        // emplace drops any previous folder first, so every test begins with an empty data folder
        // before the stores are read from it.
        folder.emplace();
        relaunch();
    }
    void cleanup()
    {
        // The folder goes first. The defaults are then reset so that no value of this test reaches
        // the next test's relaunch.
        folder.reset();
        UserDefaults::resetStandard();
    }

    void markStaysAcrossLaunches()
    {
        ReadNewsManager *marks = ReadNewsManager::manager();
        // An id never added reads 0 and an added one reads 1. The mark must come back after a
        // relaunch, which shows it was written to the defaults.
        QCOMPARE(marks->statusOfAid("1024"), 0);
        marks->addAid("1024");
        QCOMPARE(marks->statusOfAid("1024"), 1);
        relaunch();
        QCOMPARE(marks->statusOfAid("1024"), 1);
        // The stored form is a map from the id as text to 1.
        QCOMPARE(UserDefaults::standard().dictionaryForKey("readNewsMutableDictionary"),
                 QVariantMap({{"1024", 1}}));
    }

    void numberAndTextAreTheSameId()
    {
        ReadNewsManager *marks = ReadNewsManager::manager();
        // The number 1024 and the text "1024" are one mark, and " 77 " is trimmed to 77. An
        // invalid QVariant and a list are no ids: adding them adds nothing, so only two marks
        // remain.
        marks->addAid(1024);
        QCOMPARE(marks->statusOfAid("1024"), 1);
        marks->addAid(" 77 ");
        QCOMPARE(marks->statusOfAid(77), 1);
        QCOMPARE(marks->statusOfAid(QVariant()), 0);
        marks->addAid(QVariant());
        marks->addAid(QVariantList{1});
        QCOMPARE(marks->readNewsDictionary().size(), 2);
    }

    void storedWrongValuesReadAsUnread()
    {
        // Only the value 1 counts as read, as a number or as the text "1". A stored 0 or a list
        // reads as unread.
        UserDefaults::standard().setValue("readNewsMutableDictionary",
                                          QVariantMap{{"1", 0}, {"2", "1"}, {"3", QVariantList{}}});
        ReadNewsManager::manager()->reload();
        QCOMPARE(ReadNewsManager::manager()->statusOfAid("1"), 0);
        QCOMPARE(ReadNewsManager::manager()->statusOfAid("2"), 1);
        QCOMPARE(ReadNewsManager::manager()->statusOfAid("3"), 0);
    }

    void marksKeepTheNewest()
    {
        // The store holds at most kMaxMarks marks. Adding past that evicts the oldest in
        // readNewsOrder, and adding an id again moves it to the newest end.
        ReadNewsManager *marks = ReadNewsManager::manager();
        // A full store, oldest first: 0 .. kMaxMarks - 2 in order, and one mark stored without an
        // order, which counts as the oldest.
        QVariantMap stored{{"old", 1}};
        QVariantList order;
        // kMaxMarks - 1 ordered marks plus "old" fill the store to exactly kMaxMarks, which the
        // size check after reload confirms.
        for (int i = 0; i < ReadNewsManager::kMaxMarks - 1; ++i) {
            stored.insert(QString::number(i), 1);
            order << QString::number(i);
        }
        UserDefaults::standard().setValue("readNewsMutableDictionary", stored);
        UserDefaults::standard().setValue("readNewsOrder", order);
        marks->reload();
        QCOMPARE(marks->readNewsDictionary().size(), ReadNewsManager::kMaxMarks);

        // Trace: "new" is one mark too many, so the oldest goes, which is "old" since it has no
        // order entry. Then 0 is added again and moves to the end, so "newer" evicts 1 instead of
        // 0.
        marks->addAid("new");
        QCOMPARE(marks->statusOfAid("old"), 0);
        QCOMPARE(marks->statusOfAid(0), 1);
        marks->addAid(0); // read again: the newest now
        marks->addAid("newer");
        QCOMPARE(marks->statusOfAid(0), 1);
        QCOMPARE(marks->statusOfAid(1), 0);
        QCOMPARE(marks->readNewsDictionary().size(), ReadNewsManager::kMaxMarks);
        // The order survives a relaunch. After it, "newest" evicts 2, the oldest one left, while 0
        // and "new" stay.
        relaunch();
        QCOMPARE(marks->readNewsDictionary().size(), ReadNewsManager::kMaxMarks);
        marks->addAid("newest");
        QCOMPARE(marks->statusOfAid(2), 0);
        QCOMPARE(marks->statusOfAid(0), 1);
        QCOMPARE(marks->statusOfAid("new"), 1);
    }

    void recentIds_data()
    {
        // opened is the sequence given to saveAid. sent is what getAidsforKey returns for the
        // channel: newest first, comma-separated, at most five ids. A repeated id is kept once, at
        // its newest place; a number and its text are one id; invalid and empty ids are skipped.
        QTest::addColumn<QVariantList>("opened");
        QTest::addColumn<QString>("sent");
        QTest::newRow("none") << QVariantList{} << "";
        QTest::newRow("one") << QVariantList{"11"} << "11";
        QTest::newRow("seven, newest five") << QVariantList{"1", "2", "3", "4", "5", "6", "7"} << "7,6,5,4,3";
        QTest::newRow("twice keeps one") << QVariantList{"1", "2", "1"} << "2,1";
        QTest::newRow("number and text") << QVariantList{3, "3", 4} << "4,3";
        QTest::newRow("no id") << QVariantList{QVariant(), ""} << "";
    }

    void recentIds()
    {
        QFETCH(QVariantList, opened);
        QFETCH(QString, sent);
        // Every row saves to one channel. An unused channel and an empty channel name both give an
        // empty string, so ids are kept per channel.
        for (const QVariant &id : opened)
            ScanManager::saveAid(id, "英雄联盟");
        QCOMPARE(ScanManager::getAidsforKey("英雄联盟"), sent);
        QCOMPARE(ScanManager::getAidsforKey("其他"), QString());
        QCOMPARE(ScanManager::getAidsforKey(QString()), QString());
    }

    void recentIdsPerChannelAreBounded()
    {
        // kMaxIds + 10 ids overflow the channel. The id saved under an empty channel name is not
        // stored, so the map read back after resetStandard has only the one key. The stored list
        // is newest first and cut to kMaxIds, so it begins with kMaxIds + 9. The text check
        // implies kMaxIds + 9 is 59 here.
        for (int i = 0; i < ScanManager::kMaxIds + 10; ++i)
            ScanManager::saveAid(i, "头条");
        ScanManager::saveAid("x", QString());
        UserDefaults::resetStandard();
        const QVariantMap stored = UserDefaults::standard().dictionaryForKey("ScanManagerUserDefaultKey");
        QCOMPARE(stored.keys(), QStringList{"头条"});
        const QVariantList ids = stored.value("头条").toList();
        QCOMPARE(ids.size(), ScanManager::kMaxIds);
        QCOMPARE(ids.first().toString(), QString::number(ScanManager::kMaxIds + 9));
        QCOMPARE(ScanManager::getAidsforKey("头条"), "59,58,57,56,55");
    }

    void storedWrongTypesAreSkipped()
    {
        // A channel whose value is not a list reads as empty. Inside a list, an entry that is no
        // id, such as a map, is skipped. Saving to the broken channel gives it a new list of its
        // own, and other channels keep their values.
        UserDefaults::standard().setValue(
            "ScanManagerUserDefaultKey",
            QVariantMap{{"a", "not a list"}, {"b", QVariantList{QVariantMap{}, "8"}}});
        QCOMPARE(ScanManager::getAidsforKey("a"), QString());
        QCOMPARE(ScanManager::getAidsforKey("b"), "8");
        ScanManager::saveAid("9", "a");
        QCOMPARE(ScanManager::getAidsforKey("a"), "9");
        QCOMPARE(ScanManager::getAidsforKey("b"), "8");
    }
};

QTEST_MAIN(TestReadMarks)
#include "tst_read_marks.moc"
