#include "Common/APICache.h"
#include "Common/JVURLCache.h"
#include "Common/QXCommon.h"
#include "Foundation/DataFolder.h"
#include "Foundation/Json.h"
#include "Foundation/Settings.h"
#include "TestDataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {
QNetworkRequest request(const QString &url)
{
    return QNetworkRequest(QUrl(url));
}

QString md5Upper(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

QString cachePath()
{
    return DataFolder::documentPath(QStringLiteral("cache.db"));
}

// Runs statements on the cache file through a connection of its own, as another program would.
void rawExec(const QString &statement, const QVariantList &values = {})
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(cachePath());
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.prepare(statement));
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        QVERIFY2(query.exec(), qPrintable(statement));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

QJsonObject answer(int n, int padding = 0)
{
    return QJsonObject{{"n", n}, {"pad", QString(padding, QLatin1Char('x'))}};
}
} // namespace

class TestAPICache : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        APICache::close();
        Settings::setCacheMaxBytes(256LL * 1024 * 1024);
    }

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
        const QJsonValue stored = QJsonArray{answer(1), QJsonObject{{"title", "中文"}}};
        QVERIFY(APICache::cacheJSONObject(stored, request("http://h/app/x?aid=5&appid=9&appver=2.1")));
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(request("http://h/app/x?aid=5")), stored);
        QVERIFY(APICache::cachedJSONObjectForURLRequest(request("http://h/app/x?aid=6")).isUndefined());
        // a scalar is not an answer
        QVERIFY(!APICache::cacheJSONObject(QJsonValue(5), request("http://h/app/y")));
        QVERIFY(APICache::cachedJSONObjectForURLRequest(request("http://h/app/y")).isUndefined());

        APICache::close();
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(request("http://h/app/x?aid=5")), stored);
        for (const QString &file : {cachePath(), cachePath() + "-wal"}) {
            const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                    QFileDevice::ReadOther | QFileDevice::WriteOther;
            QVERIFY(QFileInfo::exists(file));
            QCOMPARE(QFile::permissions(file) & others, QFileDevice::Permissions());
        }
    }

    void datesBesideAnswers()
    {
        TestDataFolder folder;
        const QDateTime first = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123);
        const QDateTime second = first.addSecs(60);
        const QNetworkRequest withId = request("http://h/app/x?aid=5&appid=9");
        const QNetworkRequest bare = request("http://h/app/x?aid=5");

        QVERIFY(!QXCommon::getCachedDateForRequest(withId).isValid());
        QXCommon::cacheDate(first, withId);
        QCOMPARE(QXCommon::getCachedDateForRequest(bare), first);

        // JVURLCache keys the complete URL: the appid makes another key, its absence the same one
        JVURLCache::cacheDate(second, withId);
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
        QTest::newRow("directory") << "directory";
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
            for (int i = 0; i < 8192; ++i)
                junk.append(char((i * 7919) & 0xff));
            QVERIFY(DataFolder::writeFileAtomically(path, junk));
        } else if (kind == "directory") {
            QVERIFY(QDir().mkpath(path + "/inner"));
        } else if (kind == "foreign") {
            rawExec("CREATE TABLE entries (other TEXT)");
        } else {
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
        QVERIFY(QFileInfo(path).isFile());
        QVERIFY(QFileInfo::exists(path + ".corrupt"));
        APICache::close();
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(r), QJsonValue(answer(7)));
    }

    void entryThatDoesNotParseCountsAsNone()
    {
        TestDataFolder folder;
        const QNetworkRequest r = request("http://h/app/x?aid=1");
        QVERIFY(APICache::cacheJSONObject(answer(1), r));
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
        const qint64 entrySize = Json::compact(answer(0, 280)).size();
        Settings::setCacheMaxBytes(entrySize * 3);

        for (int i = 0; i < 3; ++i)
            QVERIFY(APICache::cacheJSONObject(answer(i, 280), url(i)));
        QXCommon::cacheDate(QDateTime::currentDateTime(), url(0));
        // fetching 0 again makes 1 the oldest
        QVERIFY(APICache::cacheJSONObject(answer(0, 280), url(0)));
        QVERIFY(APICache::cacheJSONObject(answer(3, 280), url(3)));
        QVERIFY(APICache::cachedJSONObjectForURLRequest(url(1)).isUndefined());
        for (int i : {0, 2, 3})
            QCOMPARE(APICache::cachedJSONObjectForURLRequest(url(i)), QJsonValue(answer(i, 280)));
        QCOMPARE(APICache::totalBytes(), entrySize * 3);

        // the total is kept across reopening; a larger answer pushes out as many as it needs
        APICache::close();
        QVERIFY(APICache::cacheJSONObject(answer(4, 280 + entrySize), url(4)));
        QVERIFY(APICache::cachedJSONObjectForURLRequest(url(0)).isUndefined());
        QVERIFY(APICache::cachedJSONObjectForURLRequest(url(2)).isUndefined());
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(url(3)), QJsonValue(answer(3, 280)));
        QVERIFY(APICache::totalBytes() <= entrySize * 3);

        // an answer larger than the whole cache is not stored and drops nothing
        QVERIFY(!APICache::cacheJSONObject(answer(5, 4 * entrySize), url(5)));
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(url(3)), QJsonValue(answer(3, 280)));
        QVERIFY(!APICache::cachedJSONObjectForURLRequest(url(4)).isUndefined());

        // a newer answer too large to keep does not leave the older one to stand in for it
        const qint64 before = APICache::totalBytes();
        QVERIFY(!APICache::cacheJSONObject(answer(6, 4 * entrySize), url(3)));
        QVERIFY(APICache::cachedJSONObjectForURLRequest(url(3)).isUndefined());
        QCOMPARE(APICache::totalBytes(), before - entrySize);
        QVERIFY(!APICache::cachedJSONObjectForURLRequest(url(4)).isUndefined());
        APICache::close();
        QCOMPARE(APICache::totalBytes(), before - entrySize);
    }
};

QTEST_GUILESS_MAIN(TestAPICache)
#include "tst_apicache.moc"
