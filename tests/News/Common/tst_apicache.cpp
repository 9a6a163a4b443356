/*
 * Tests the offline cache of API answers and fetch dates, kept in an SQLite file in the data
 * folder. It covers how a request URL becomes a key, storing and looking up, eviction against a
 * byte bound, and what happens with empty, damaged, foreign, locked or unwritable files. Stores go
 * in order to a writer thread that is held until the first paint, while lookups answer at once
 * from pending stores and from the database. The tests use close, waitForWrites and
 * FirstPaint::open to force writing and reopening. A separate SQLite connection reads, damages or
 * locks the file as another program would.
 */
#include "Common/APICache.h"
#include "Common/JVURLCache.h"
#include "Common/QXCommon.h"
#include "Foundation/DataFolder.h"
#include "Foundation/DebugLog.h"
#include "Foundation/Json.h"
#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "FullDiskFiles.h"
#include "FullFileSystem.h"
#include "TestDataFolder.h"
#include "UI/FirstPaint.h"
#include "WithoutFileRights.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {
QNetworkRequest request(const QString &url)
{
    return QNetworkRequest(QUrl(url));
}

// The expected key form: the MD5 of the UTF-8 text as 32 upper-case hex digits.
QString md5Upper(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// The file is named after the current data folder's documents path, so it changes with every
// TestDataFolder.
QString cachePath()
{
    return DataFolder::documentPath(QStringLiteral("cache.db"));
}

// Runs a statement on the cache file through a connection of its own, as another program would;
// the first column of its first row, if any.
QVariant rawQuery(const QString &statement, const QVariantList &values, bool &ok)
{
    // The database and query live in an inner scope so that they are gone before removeDatabase.
    // Qt warns if a named connection is removed while still in use.
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(cachePath());
        QSqlQuery query(db);
        // ok turns false at the first step that fails, and every later step is then skipped. A
        // statement that returns no row leaves the value invalid.
        ok = db.open() && query.prepare(statement);
        for (int i = 0; ok && i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        ok = ok && query.exec();
        if (ok && query.next())
            value = query.value(0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return value;
}

// QVERIFY2 returns only from this helper. On failure it records the test as failed, but the caller
// goes on running.
void rawExec(const QString &statement, const QVariantList &values = {})
{
    bool ok = false;
    rawQuery(statement, values, ok);
    QVERIFY2(ok, qPrintable(statement));
}

// Failure is ignored here: a failed query simply gives an invalid QVariant.
QVariant rawValue(const QString &statement)
{
    bool ok = false;
    return rawQuery(statement, {}, ok);
}

// n tells answers apart, and the padding of 'x' characters sets the size. Compact sizes match only
// when the n values have the same number of digits. That is why a test over 10 to 32 measures
// answer(10, 280).
QJsonObject answer(int n, int padding = 0)
{
    return QJsonObject{{"n", n}, {"pad", QString(padding, QLatin1Char('x'))}};
}

QNetworkRequest numbered(int i)
{
    return request(QString("http://h/app/x?aid=%1").arg(i));
}

} // namespace

class TestAPICache : public QObject
{
    Q_OBJECT
private slots:
    // Closing lets the next test open the file of its own data folder. The bound is set back to
    // 256 MiB after tests that shrink it.
    void cleanup()
    {
        APICache::close();
        Settings::setCacheMaxBytes(256LL * 1024 * 1024);
    }

    // keyText is the URL with appid=9, appver=2.0 and appver=2.1 removed together with the &
    // before each. When one of them comes first, the & after it stays, which leaves "?&". Other
    // values of appid or appver are kept. The rows with repeated appids give the exact text
    // expected, extra & signs included.
    void keyRule_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("keyText");
        QTest::newRow("no appid") << "http://h/app/x?aid=5"
                                  << "http://h/app/x?aid=5";
        QTest::newRow("appid last") << "http://h/app/x?aid=5&appid=9"
                                    << "http://h/app/x?aid=5";
        QTest::newRow("appid first") << "http://h/app/x?appid=9&b=1"
                                     << "http://h/app/x?&b=1";
        QTest::newRow("appid only") << "http://h/app/x?appid=9"
                                    << "http://h/app/x?";
        QTest::newRow("appver 2.0") << "http://h/app/x?aid=5&appid=9&appver=2.0"
                                    << "http://h/app/x?aid=5";
        QTest::newRow("appver 2.1") << "http://h/app/x?aid=5&appid=9&appver=2.1"
                                    << "http://h/app/x?aid=5";
        QTest::newRow("appver first") << "http://h/app/x?appver=2.1&z=1"
                                      << "http://h/app/x?&z=1";
        QTest::newRow("other values kept") << "http://h/app/x?aid=5&appid=10&appver=3.0"
                                           << "http://h/app/x?aid=5&appid=10&appver=3.0";
        QTest::newRow("three appids keep one &") << "http://h/x?a=1&appid=9&appid=9&appid=9"
                                                 << "http://h/x?a=1&";
        QTest::newRow("fifth appid stays") << "http://h/x?a=1&appid=9&appid=9&appid=9&appid=9&appid=9"
                                           << "http://h/x?a=1&&&appid=9";
        QTest::newRow("points url") << "http://p/score.php?uid=1&token=ab&appid=9"
                                    << "http://p/score.php?uid=1&token=ab";
        QTest::newRow("escaped values") << "http://h/app/s?keyword=%E4%B8%AD%2B1&appid=9"
                                        << "http://h/app/s?keyword=%E4%B8%AD%2B1";
    }
    void keyRule()
    {
        QFETCH(QString, url);
        QFETCH(QString, keyText);
        // The URL text of a request is its URL unchanged. The key is the MD5 of the key text, and
        // QXCommon gives the same key. JVURLCache hashes the whole URL instead, appid included.
        QCOMPARE(APICache::urlTextOfRequest(request(url)), url);
        QCOMPARE(APICache::keyTextForURL(url), keyText);
        const QString key = APICache::getCachedKeyForRequest(request(url));
        QCOMPARE(key, md5Upper(keyText));
        QCOMPARE(key.size(), 32);
        QCOMPARE(QXCommon::getCachedKeyForRequest(request(url)), key);
        QCOMPARE(JVURLCache::keyForRequest(request(url)), md5Upper(url));
    }

    void storesByKeyAndPersists()
    {
        TestDataFolder folder;
        // Stored under the URL with appid and appver, the answer is found under the bare URL
        // because both give one key. An array is stored. A scalar is refused and leaves nothing
        // behind.
        const QJsonValue stored = QJsonArray{answer(1), QJsonObject{{"title", "中文"}}};
        QVERIFY(APICache::cacheJSONObject(stored, request("http://h/app/x?aid=5&appid=9&appver=2.1")));
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(request("http://h/app/x?aid=5")), stored);
        QVERIFY(APICache::cachedJSONObjectForURLRequest(request("http://h/app/x?aid=6")).isUndefined());
        // a scalar is not an answer
        QVERIFY(!APICache::cacheJSONObject(QJsonValue(5), request("http://h/app/y")));
        QVERIFY(APICache::cachedJSONObjectForURLRequest(request("http://h/app/y")).isUndefined());

        // After close the answer must come back from the file, which proves it was written.
        APICache::close();
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(request("http://h/app/x?aid=5")), stored);
        // The file and its write-ahead log must both exist, and must give neither group nor others
        // read or write rights.
        for (const QString &file : {cachePath(), cachePath() + "-wal"}) {
            const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                    QFileDevice::ReadOther | QFileDevice::WriteOther;
            QVERIFY(QFileInfo::exists(file));
            QCOMPARE(QFile::permissions(file) & others, QFileDevice::Permissions());
        }
    }

    // Before the first content has painted nothing opens SQLite: a store waits in memory (and is
    // found there), and is written once the gate opens.
    void storesWaitForTheFirstPaint()
    {
        TestDataFolder folder;
        VirtualClock clock;
        FirstPaint::resetForTesting();
        const QNetworkRequest first = request("http://h/app/x?aid=1");
        QVERIFY(APICache::cacheJSONObject(answer(1), first));
        QXCommon::cacheDate(QDateTime::fromMSecsSinceEpoch(1'700'000'000'000), first);
        // One ms before kLongestWaitMs, with the gate still shut, no cache file exists, yet the
        // store returned true.
        clock.advance(FirstPaint::kLongestWaitMs - 1);
        QVERIFY(!QFileInfo::exists(cachePath()));

        FirstPaint::open();
        // The clock moves after open before the writes are looked for. close then lets the lookup
        // read the answer from the file.
        clock.advance(1);
        APICache::close();
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(first), QJsonValue(answer(1)));

        // A lookup meanwhile waits for nothing: it finds the waiting stores in memory and the rest
        // as the database holds it; what the stores evict is gone once the gate has opened and they
        // are written.
        const qint64 entrySize = Json::compact(answer(0, 280)).size();
        Settings::setCacheMaxBytes(entrySize * 5 / 2);
        APICache::cacheJSONObject(answer(1, 280), first);
        APICache::close();
        FirstPaint::resetForTesting();
        const QNetworkRequest second = request("http://h/app/x?aid=2");
        const QNetworkRequest third = request("http://h/app/x?aid=3");
        QVERIFY(APICache::cacheJSONObject(answer(2, 280), second));
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(second), QJsonValue(answer(2, 280)));
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(first), QJsonValue(answer(1, 280)));
        QVERIFY(APICache::cacheJSONObject(answer(3, 280), third));
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(first), QJsonValue(answer(1, 280)));
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(third), QJsonValue(answer(3, 280)));
        FirstPaint::open();
        clock.advance(1);
        APICache::waitForWrites();
        QVERIFY(APICache::cachedJSONObjectForURLRequest(first).isUndefined());
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(second), QJsonValue(answer(2, 280)));
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(third), QJsonValue(answer(3, 280)));
    }

    void datesBesideAnswers()
    {
        TestDataFolder folder;
        // Dates through QXCommon drop appid from the key, so a date stored with appid is found
        // without it.
        const QDateTime first = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123);
        const QDateTime second = first.addSecs(60);
        const QNetworkRequest withId = request("http://h/app/x?aid=5&appid=9");
        const QNetworkRequest bare = request("http://h/app/x?aid=5");

        QVERIFY(!QXCommon::getCachedDateForRequest(withId).isValid());
        QXCommon::cacheDate(first, withId);
        QCOMPARE(QXCommon::getCachedDateForRequest(bare), first);

        // JVURLCache keys the complete URL: the appid makes another key, its absence the same one
        JVURLCache::cacheDate(second, withId);
        // withId now has two dates: second under the full URL's key, and first under the key
        // without appid.
        QCOMPARE(JVURLCache::getCachedDateForRequest(withId), second);
        QCOMPARE(QXCommon::getCachedDateForRequest(withId), first);
        QCOMPARE(JVURLCache::getCachedDateForRequest(bare), first);

        // clearing the answers keeps the dates, clearing the dates keeps the answers
        APICache::cacheJSONObject(answer(1), bare);
        APICache::removeAllCacheJSONObject();
        QVERIFY(APICache::cachedJSONObjectForURLRequest(bare).isUndefined());
        QCOMPARE(QXCommon::getCachedDateForRequest(bare), first);
        APICache::cacheJSONObject(answer(2), bare);
        QXCommon::removeAllCacheDate();
        QVERIFY(!QXCommon::getCachedDateForRequest(bare).isValid());
        QVERIFY(!JVURLCache::getCachedDateForRequest(withId).isValid());
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(bare), QJsonValue(answer(2)));
    }

    // Writes go to the writer thread in order; every lookup sees the newest change made before it,
    // written or not, and the database ends with the newest changes.
    void lookupsSeeEveryChangeAtOnce()
    {
        // Four keys take turns (i % 4). Every seventh step (i % 7 == 6) removes instead of
        // storing, and the padding grows with i, so the sizes differ. The hashes mirror the
        // expected state, and a missing answer counts as Undefined. All four keys are checked
        // after every step.
        TestDataFolder folder;
        auto url = [](int i) { return request(QString("http://h/app/x?aid=%1").arg(i)); };
        QHash<int, QJsonValue> answers;
        QHash<int, QDateTime> dates;
        for (int i = 0; i < 300; ++i) {
            const int k = i % 4;
            if (i % 7 == 6) {
                APICache::removeCachedJSONObjectForURLRequest(url(k));
                answers.remove(k);
            } else {
                QVERIFY(APICache::cacheJSONObject(answer(i, i * 40), url(k)));
                answers.insert(k, answer(i, i * 40));
            }
            const QDateTime date = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + i);
            QXCommon::cacheDate(date, url(k));
            dates.insert(k, date);
            for (int j = 0; j < 4; ++j) {
                QCOMPARE(APICache::cachedJSONObjectForURLRequest(url(j)),
                         answers.value(j, QJsonValue(QJsonValue::Undefined)));
                QCOMPARE(QXCommon::getCachedDateForRequest(url(j)), dates.value(j));
            }
        }
        // close writes everything still pending. Reading the file again must give the same final
        // state.
        APICache::close();
        for (int j = 0; j < 4; ++j) {
            QCOMPARE(APICache::cachedJSONObjectForURLRequest(url(j)),
                     answers.value(j, QJsonValue(QJsonValue::Undefined)));
            QCOMPARE(QXCommon::getCachedDateForRequest(url(j)), dates.value(j));
        }
    }

    // No explicit close: the cache follows the data folder. A new folder has a file without the
    // answer.
    void switchesWithTheDataFolder()
    {
        const QNetworkRequest r = request("http://h/app/x");
        {
            TestDataFolder folder;
            APICache::cacheJSONObject(answer(1), r);
            QVERIFY(!APICache::cachedJSONObjectForURLRequest(r).isUndefined());
        }
        TestDataFolder other;
        QVERIFY(APICache::cachedJSONObjectForURLRequest(r).isUndefined());
    }

    void unusableFileIsReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("garbage bytes") << "garbage";
        QTest::newRow("foreign database") << "foreign";
        QTest::newRow("damaged pages") << "damaged";
    }
    void unusableFileIsReplaced()
    {
        QFETCH(QString, kind);
        TestDataFolder folder;
        const QNetworkRequest r = request("http://h/app/x?aid=1");
        const QString path = cachePath();
        if (kind == "garbage") {
            QByteArray junk;
            // garbage: 8192 bytes from a fixed formula, written in place of the file.
            for (int i = 0; i < 8192; ++i)
                junk.append(char((i * 7919) & 0xff));
            QVERIFY(DataFolder::writeFileAtomically(path, junk));
        } else if (kind == "foreign") {
            // foreign: a valid SQLite file whose entries table has another shape.
            rawExec("CREATE TABLE entries (other TEXT)");
        } else {
            // damaged: 200 answers make the file larger than 64 KiB. Everything but its first and
            // last 4096 bytes is then overwritten, and the log and index are deleted.
            for (int i = 0; i < 200; ++i)
                APICache::cacheJSONObject(answer(i, 2000), request(QString("http://h/app/x?aid=%1").arg(i)));
            APICache::close();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.size() > 64 * 1024);
            file.seek(4096);
            file.write(QByteArray(file.size() - 8192, '\xA5'));
            file.close();
            QFile::remove(path + "-wal");
            QFile::remove(path + "-shm");
        }

        // reads as empty, then the next store works on a new database
        QVERIFY(APICache::cachedJSONObjectForURLRequest(r).isUndefined());
        QVERIFY(APICache::cacheJSONObject(answer(7), r));
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(r), QJsonValue(answer(7)));
        // Once written, the unusable file has been set aside as exactly one corrupt copy, and a
        // new file holds answer 7, which survives close.
        APICache::waitForWrites();
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(DataFolder::asideCopies(path, "corrupt").size(), 1);
        APICache::close();
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(r), QJsonValue(answer(7)));
    }

    void entryThatDoesNotParseCountsAsNone()
    {
        TestDataFolder folder;
        const QNetworkRequest r = request("http://h/app/x?aid=1");
        QVERIFY(APICache::cacheJSONObject(answer(1), r));
        APICache::waitForWrites();
        // waitForWrites made sure the row exists before the raw update. JSON cut off mid-way and a
        // JSON string both read as no answer, and a later store overwrites the row.
        rawExec("UPDATE entries SET answer = ? WHERE key = ?",
                {QByteArray("{\"n\": 1,"), APICache::getCachedKeyForRequest(r)});
        QVERIFY(APICache::cachedJSONObjectForURLRequest(r).isUndefined());
        rawExec("UPDATE entries SET answer = ? WHERE key = ?",
                {QByteArray("\"just a string\""), APICache::getCachedKeyForRequest(r)});
        QVERIFY(APICache::cachedJSONObjectForURLRequest(r).isUndefined());
        QVERIFY(APICache::cacheJSONObject(answer(2), r));
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(r), QJsonValue(answer(2)));
    }

    void evictsOldestFetchedPastTheBound()
    {
        TestDataFolder folder;
        auto url = [](int i) { return request(QString("http://h/app/x?aid=%1").arg(i)); };
        // The bound is 3.5 entries, and a trim goes to at most 3.15. Trace: 0, 1 and 2 are stored,
        // then 0 again, then 3. Four entries exceed 3.5, so the oldest goes, which is 1 because 0
        // was stored again.
        const qint64 entrySize = Json::compact(answer(0, 280)).size();
        // Room for three and a half: trimming to 90 % of the bound still keeps three.
        Settings::setCacheMaxBytes(entrySize * 7 / 2);

        for (int i = 0; i < 3; ++i)
            QVERIFY(APICache::cacheJSONObject(answer(i, 280), url(i)));
        QXCommon::cacheDate(QDateTime::currentDateTime(), url(0));
        // fetching 0 again makes 1 the oldest
        QVERIFY(APICache::cacheJSONObject(answer(0, 280), url(0)));
        QVERIFY(APICache::cacheJSONObject(answer(3, 280), url(3)));
        APICache::waitForWrites();
        QVERIFY(APICache::cachedJSONObjectForURLRequest(url(1)).isUndefined());
        for (int i : {0, 2, 3})
            QCOMPARE(APICache::cachedJSONObjectForURLRequest(url(i)), QJsonValue(answer(i, 280)));
        QCOMPARE(APICache::totalBytes(), entrySize * 3);

        // the total is kept across reopening; a larger answer pushes out as many as it needs
        APICache::close();
        // After reopening, this answer weighs about two entries, so the total reaches about five.
        // Evicting 0 and then 2 brings it to 3 entries, which is at most 3.15. 3 and 4 stay.
        QVERIFY(APICache::cacheJSONObject(answer(4, 280 + entrySize), url(4)));
        APICache::waitForWrites();
        QVERIFY(APICache::cachedJSONObjectForURLRequest(url(0)).isUndefined());
        QVERIFY(APICache::cachedJSONObjectForURLRequest(url(2)).isUndefined());
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(url(3)), QJsonValue(answer(3, 280)));
        QVERIFY(APICache::totalBytes() <= entrySize * 7 / 2 * 9 / 10);

        // an answer larger than the whole cache is not stored and drops nothing
        QVERIFY(!APICache::cacheJSONObject(answer(5, 4 * entrySize), url(5)));
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(url(3)), QJsonValue(answer(3, 280)));
        QVERIFY(!APICache::cachedJSONObjectForURLRequest(url(4)).isUndefined());

        // a newer answer too large to keep does not leave the older one to stand in for it
        const qint64 before = APICache::totalBytes();
        // The refused answer for 3 still removes the stored 3. The total falls by one entry, and 4
        // is kept.
        QVERIFY(!APICache::cacheJSONObject(answer(6, 4 * entrySize), url(3)));
        APICache::waitForWrites();
        QVERIFY(APICache::cachedJSONObjectForURLRequest(url(3)).isUndefined());
        QCOMPARE(APICache::totalBytes(), before - entrySize);
        QVERIFY(!APICache::cachedJSONObjectForURLRequest(url(4)).isUndefined());
        // The same total after reopening shows that it is kept in the file.
        APICache::close();
        QCOMPARE(APICache::totalBytes(), before - entrySize);
    }

    // Past the bound the cache is trimmed to 90 % of it, so the next stores evict nothing; the total
    // kept in the database is the sum of the stored answers.
    void evictionTrimsToTheLowWaterMark()
    {
        TestDataFolder folder;
        auto url = [](int i) { return request(QString("http://h/app/x?aid=%1").arg(i)); };
        const qint64 entrySize = Json::compact(answer(10, 280)).size();
        // The bound is 20 entries, filled exactly by answers 10 to 29.
        Settings::setCacheMaxBytes(entrySize * 20);
        for (int i = 10; i < 30; ++i)
            QVERIFY(APICache::cacheJSONObject(answer(i, 280), url(i)));
        QCOMPARE(APICache::totalBytes(), entrySize * 20);
        // A 21st entry exceeds 20, so the cache is trimmed to 90 %, 18 entries: 10, 11 and 12 go.
        // Two more stores bring the total back to 20 without passing the bound, so 13 stays.
        QVERIFY(APICache::cacheJSONObject(answer(30, 280), url(30)));
        // 21 answers trimmed to at most 18
        QCOMPARE(APICache::totalBytes(), entrySize * 18);
        for (int i = 10; i < 13; ++i)
            QVERIFY(APICache::cachedJSONObjectForURLRequest(url(i)).isUndefined());
        QVERIFY(APICache::cacheJSONObject(answer(31, 280), url(31)));
        QVERIFY(APICache::cacheJSONObject(answer(32, 280), url(32)));
        QCOMPARE(APICache::totalBytes(), entrySize * 20);
        QVERIFY(!APICache::cachedJSONObjectForURLRequest(url(13)).isUndefined());
        APICache::close();
        // The totals table holds the same sum that SQLite computes over the sizes in entries.
        QCOMPARE(rawValue("SELECT bytes FROM totals"), rawValue("SELECT total(size) FROM entries"));
        QCOMPARE(rawValue("SELECT bytes FROM totals").toLongLong(), entrySize * 20);
        // A database of an earlier version, without the totals, counts them once.
        rawExec("DROP TABLE totals");
        QCOMPARE(APICache::totalBytes(), entrySize * 20);
        APICache::close();
        QCOMPARE(rawValue("SELECT bytes FROM totals").toLongLong(), entrySize * 20);
    }

    // A good database that only fails to open is neither replaced nor touched: the client runs
    // without the offline copy, and says so once.
    void fileThatOnlyFailsToOpenIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("locked by another connection") << "locked";
        QTest::newRow("full disk") << "full";
        QTest::newRow("directory") << "directory";
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link") << "link";
    }
    void fileThatOnlyFailsToOpenIsLeftAlone()
    {
        QFETCH(QString, kind);
        FullFileSystem disk;
        // The full case needs a small file system that can be mounted here; elsewhere the case is
        // skipped.
        if (kind == "full" && !disk.mounted())
            QSKIP("no file system can be mounted here; the lock case takes the same path");
        TestDataFolder folder;
        // In the full case the data folder is moved onto that file system.
        if (kind == "full")
            DataFolder::setRoot(disk.path());
        const QNetworkRequest r = request("http://h/app/x?aid=1");
        const QString path = cachePath();
        // Only the link case uses target: cache.db becomes a link to this file, which the cache
        // must leave unchanged.
        const QString target = folder.path() + "/elsewhere.db";
        QSqlDatabase holder;
        if (kind == "locked" || kind == "full") {
            // The locked and full cases start from a working file of 20 answers, so that
            // afterwards it can be checked that none were lost.
            for (int i = 0; i < 20; ++i)
                QVERIFY(APICache::cacheJSONObject(answer(i, 200),
                                                  request(QString("http://h/app/x?aid=%1").arg(i))));
            APICache::close();
        }
        if (kind == "locked") {
            // A second connection, in exclusive locking mode, keeps an exclusive write transaction
            // open.
            holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            holder.setDatabaseName(path);
            QVERIFY(holder.open());
            QSqlQuery lock(holder);
            QVERIFY(lock.exec("PRAGMA locking_mode = EXCLUSIVE"));
            QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
            QVERIFY(lock.exec("INSERT INTO entries (key, date) VALUES ('held', 1)"));
        } else if (kind == "full") {
            disk.fill();
        } else if (kind == "directory") {
            QVERIFY(QDir().mkpath(path + "/inner"));
        } else if (kind == "fifo") {
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else {
            QVERIFY(DataFolder::writeFileAtomically(target, "not mine"));
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                      QFile::ReadOther));
            QVERIFY(QFile::link(target, path));
        }
        // Hidden and system entries are listed too, so that the fifo and the link are counted.
        const QStringList before =
            QDir(QFileInfo(path).path())
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        QStringList log;
        // Log lines are captured so that the unavailability message can be counted.
        DebugLog::setSink([&](const QString &line) { log << line; });
        QVERIFY(APICache::cachedJSONObjectForURLRequest(r).isUndefined());
        // The writer finds the file unusable at the latest with the first store; from then on
        // nothing is stored and nothing read.
        APICache::cacheJSONObject(answer(99), r);
        APICache::waitForWrites();
        QVERIFY(APICache::cachedJSONObjectForURLRequest(r).isUndefined());
        // Once the file is found unusable, stores return false at once and dates are refused as
        // well.
        QVERIFY(!APICache::cacheJSONObject(answer(99), r));
        QVERIFY(!APICache::storeDate("k", QDateTime::currentDateTime()));
        DebugLog::setSink({});
        // The message is logged exactly once, although several calls ran against the unusable
        // file.
        QCOMPARE(log.filter("offline cache unavailable").size(), 1);
        const QStringList after =
            QDir(QFileInfo(path).path())
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        // Every file is still there; at most SQLite's own empty "-wal" and "-shm" came new.
        for (const QString &name : before)
            QVERIFY2(after.contains(name), qPrintable(name));
        for (const QString &name : after)
            QVERIFY2(before.contains(name) || name == "cache.db-wal" || name == "cache.db-shm",
                     qPrintable(name));
        QVERIFY(DataFolder::asideCopies(path, "corrupt").isEmpty());
        if (kind == "link") {
            // The link's target keeps its contents and its read rights for others.
            QCOMPARE(QFile::permissions(target) & QFile::ReadOther, QFile::ReadOther);
            QByteArray data;
            QCOMPARE(DataFolder::readRegularFile(target, 64, data), DataFolder::ReadStatus::Read);
            QCOMPARE(data, QByteArray("not mine"));
        }
        if (kind == "locked" || kind == "full") {
            // Once the lock or the space is back, the next start has every answer.
            if (kind == "locked") {
                // ROLLBACK drops the held row. The connection is closed and every handle released
                // before removeDatabase.
                QSqlQuery(holder).exec("ROLLBACK");
                holder.close();
                holder = QSqlDatabase();
                QSqlDatabase::removeDatabase(QStringLiteral("holder"));
            } else {
                disk.release();
            }
            APICache::close();
            // Answer 7, one of the 20 stored before, is back.
            QCOMPARE(APICache::cachedJSONObjectForURLRequest(request("http://h/app/x?aid=7")),
                     QJsonValue(answer(7, 200)));
            APICache::close();
        }
        // The root is set back to the folder in case the full case moved it.
        DataFolder::setRoot(folder.path());
    }

    // A second damaged file does not take the first copy with it.
    void secondCorruptionKeepsTheFirstCopy()
    {
        TestDataFolder folder;
        const QString path = cachePath();
        // Each round closes the cache, writes 4096 bytes of a different filler byte over the file,
        // and lets a lookup find it unusable.
        for (int round = 0; round < 2; ++round) {
            APICache::close();
            QVERIFY(DataFolder::writeFileAtomically(path, QByteArray(4096, char(0x17 + round))));
            QVERIFY(APICache::cachedJSONObjectForURLRequest(request("http://h/app/x")).isUndefined());
        }
        APICache::waitForWrites();
        const QStringList copies = DataFolder::asideCopies(path, "corrupt");
        // Two copies are set aside, and the first in the list holds the first round's bytes.
        QCOMPARE(copies.size(), 2);
        QByteArray data;
        QCOMPARE(DataFolder::readRegularFile(copies.first(), 8192, data), DataFolder::ReadStatus::Read);
        QCOMPARE(data, QByteArray(4096, char(0x17)));
    }

    // A cache file that is empty, damaged, closed by its mode or locked by another process never
    // holds a lookup nor ends the process. While the writer is held (nothing painted yet) a lookup
    // answers at once from what it can read and changes no file; the writer then lays out, replaces
    // or passes over the file; the next start has a working cache.
    void damagedOrLockedFileNeverHoldsALookup_data()
    {
        QTest::addColumn<QString>("kind");
        // What the lookup finds before the writer ran: the stored answer, or nothing.
        QTest::addColumn<bool>("readAtOnce");
        // Once the writer has dealt with the file: the answers stored before are found.
        QTest::addColumn<bool>("answersKept");
        // The file was set aside and made anew.
        QTest::addColumn<bool>("setAside");
        // A store of this run is written.
        QTest::addColumn<bool>("stores");
        // An empty file sets nothing aside and is laid out anew: the old answers are gone, but new
        // stores work.
        QTest::newRow("database of 0 bytes") << "empty" << false << false << false << true;
        QTest::newRow("unreadable database") << "unreadable" << false << false << true << true;
        // A damaged, empty or oversized -wal or -shm still lets the old answers be read, and is
        // not set aside.
        QTest::newRow("log of garbage") << "garbage-wal" << true << true << false << true;
        QTest::newRow("log of 0 bytes") << "empty-wal" << true << true << false << true;
        QTest::newRow("sparse log of 4 GiB") << "sparse-wal" << true << true << false << true;
        QTest::newRow("unreadable log") << "unreadable-wal" << false << false << true << true;
        QTest::newRow("index of garbage") << "garbage-shm" << true << true << false << true;
        QTest::newRow("unreadable index") << "unreadable-shm" << false << false << true << true;
        // Under the exclusive lock nothing is read or stored in this run.
        QTest::newRow("exclusive lock of another connection")
            << "exclusive" << false << false << false << false;
        // The first store waits for the lock in vain: from then on the cache is passed over.
        QTest::newRow("write lock of another connection") << "write" << true << false << false << false;
    }
    void damagedOrLockedFileNeverHoldsALookup()
    {
        QFETCH(QString, kind);
        QFETCH(bool, readAtOnce);
        QFETCH(bool, answersKept);
        QFETCH(bool, setAside);
        QFETCH(bool, stores);
        TestDataFolder folder;
        VirtualClock clock;
        const QString path = cachePath();
        // Twenty answers are written and the cache closed, so the file has content before it is
        // damaged.
        for (int i = 0; i < 20; ++i)
            QVERIFY(APICache::cacheJSONObject(answer(i, 200), numbered(i)));
        APICache::close();
        QVERIFY(QFileInfo(path).size() > 0);

        WithoutFileRights rights;
        QSqlDatabase holder;
        if (kind == "empty") {
            QVERIFY(::truncate(QFile::encodeName(path).constData(), 0) == 0);
        } else if (kind == "unreadable") {
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0) == 0);
        } else if (kind == "exclusive" || kind == "write") {
            holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            holder.setDatabaseName(path);
            QVERIFY(holder.open());
            QSqlQuery lock(holder);
            if (kind == "exclusive") {
                QVERIFY(lock.exec("PRAGMA locking_mode = EXCLUSIVE"));
                QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
            } else {
                QVERIFY(lock.exec("BEGIN IMMEDIATE"));
            }
            QVERIFY(lock.exec("INSERT INTO entries (key, date) VALUES ('held', 1)"));
        } else {
            // The other cases damage a companion file. garbage is 65536 bytes from a formula.
            // sparse-wal extends an empty log to 4LL << 30 bytes, that is 4 GiB, without writing
            // data. The unreadable cases get mode 0.
            const QString companion = path + (kind.endsWith("-shm") ? "-shm" : "-wal");
            QByteArray bytes;
            if (kind.startsWith("garbage")) {
                for (int i = 0; i < 65536; ++i)
                    bytes.append(char((i * 7919 + 13) & 0xff));
            }
            QVERIFY(DataFolder::writeFileAtomically(companion, bytes));
            const QByteArray name = QFile::encodeName(companion);
            if (kind == "sparse-wal")
                QVERIFY(::truncate(name.constData(), 4LL << 30) == 0);
            if (kind.startsWith("unreadable"))
                QVERIFY(::chmod(name.constData(), 0) == 0);
        }

        // Resetting the gate holds the writer, as at a start before the first paint.
        FirstPaint::resetForTesting();
        const QDir documents(QFileInfo(path).path());
        const QStringList before = documents.entryList(QDir::Files | QDir::Hidden);
        // As at a start: the first answer is stored (and waits for the writer), then looked up.
        QVERIFY(APICache::cacheJSONObject(answer(99), numbered(99)));
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(numbered(99)), QJsonValue(answer(99)));
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(numbered(7)),
                 readAtOnce ? QJsonValue(answer(7, 200)) : QJsonValue(QJsonValue::Undefined));
        // A date lookup also answers at once; no date was ever stored for 8.
        QVERIFY(!QXCommon::getCachedDateForRequest(numbered(8)).isValid());
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(numbered(99)), QJsonValue(answer(99)));
        // Nothing was set aside or removed yet (SQLite's own "-wal" and "-shm" may come new).
        for (const QString &name : documents.entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(before.contains(name) || name.endsWith("-wal") || name.endsWith("-shm"),
                     qPrintable(name));
        for (const QString &name : before)
            QVERIFY2(QFileInfo::exists(documents.filePath(name)), qPrintable(name));

        // The gate opens and every pending write is dealt with before the columns are checked.
        FirstPaint::open();
        clock.advance(1);
        APICache::waitForWrites();
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(numbered(7)),
                 answersKept ? QJsonValue(answer(7, 200)) : QJsonValue(QJsonValue::Undefined));
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(numbered(99)),
                 stores ? QJsonValue(answer(99)) : QJsonValue(QJsonValue::Undefined));
        QCOMPARE(DataFolder::asideCopies(path, "corrupt").size(), setAside ? 1 : 0);

        // The lock is let go (the mode stays): the next start has a working cache, with what
        // this run stored.
        if (holder.isValid()) {
            QSqlQuery(holder).exec("ROLLBACK");
            holder.close();
            holder = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        }
        APICache::close();
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(numbered(99)),
                 stores ? QJsonValue(answer(99)) : QJsonValue(QJsonValue::Undefined));
        QVERIFY(APICache::cacheJSONObject(answer(100), numbered(100)));
        APICache::close();
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(numbered(100)), QJsonValue(answer(100)));
        // The 20 old answers survive only when the file was neither set aside nor emptied.
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(numbered(7)), setAside || kind == "empty"
                                                                           ? QJsonValue(QJsonValue::Undefined)
                                                                           : QJsonValue(answer(7, 200)));
    }

    // A start on a full disk leaves the new database at 0 bytes and runs without the offline copy;
    // the next start, with room again, reads it as empty and lays it out.
    void fullDiskStartThenASecondStart()
    {
        TestDataFolder folder;
        const QString path = cachePath();
        {
            FullDiskFiles full;
            // While full is alive, the store is accepted but never written. A later lookup finds
            // nothing, and a later store is refused.
            QVERIFY(APICache::cacheJSONObject(answer(1), numbered(1)));
            APICache::waitForWrites();
            QVERIFY(APICache::cachedJSONObjectForURLRequest(numbered(1)).isUndefined());
            QVERIFY(!APICache::cacheJSONObject(answer(1), numbered(1)));
            APICache::close();
        }
        // The start on the full disk left the new file at 0 bytes. The next start reads it as
        // empty, lays it out, stores normally, and sets nothing aside.
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(QFileInfo(path).size(), 0);

        QVERIFY(APICache::cachedJSONObjectForURLRequest(numbered(1)).isUndefined());
        QVERIFY(!QXCommon::getCachedDateForRequest(numbered(1)).isValid());
        QVERIFY(APICache::cacheJSONObject(answer(2), numbered(2)));
        APICache::close();
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(numbered(2)), QJsonValue(answer(2)));
        QVERIFY(DataFolder::asideCopies(path, "corrupt").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAPICache)
#include "tst_apicache.moc"
