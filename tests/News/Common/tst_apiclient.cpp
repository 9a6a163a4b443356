/*
 * Exercises the shared APIClient against a ScriptedServer, checking how GET and POST build their
 * URLs, bodies and headers, which content types and bodies count as answers, and when a stored
 * answer in APICache goes to the success handler in place of a failure. init points the Api host
 * at a fresh server and gives each test its own TestDataFolder. cleanup closes the cache before
 * dropping the folder and server, then resets the hosts. Each request reports into an Outcome,
 * whose handlers fail the test if a second report arrives, and the tests wait with WAIT_VERIFY for
 * its done flag. Tests that check stored dates or deadlines install a VirtualClock so
 * Scheduler::now() can be moved forward without real waiting.
 */
#include "Common/APICache.h"
#include "Common/APIClient.h"
#include "Common/QXCommon.h"
#include "Foundation/DataFolder.h"
#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Network/NetworkActivityIndicator.h"
#include "ScriptedServer.h"
#include "TestDataFolder.h"
#include "Wait.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// Needed so ScriptedServer::Answer can be a QTest data column in offlineAnswerOnFailure_data.
Q_DECLARE_METATYPE(ScriptedServer::Answer)

namespace {

// What one request ended with.
struct Outcome
{
    // Set by whichever handler runs first; the QVERIFY(!done) in both handlers turns a second
    // report for the same request into a test failure.
    bool done = false;
    // Stays false on the failure path, so tests can tell an offline answer delivered through
    // success from a real failure.
    bool succeeded = false;
    QJsonValue answer;
    HTTPError error;
    QNetworkRequest request;
    // Filled on both paths, so an answer taken from the cache still shows the status of the
    // failing response.
    int status = 0;

    // The handler captures this, so the Outcome must stay alive until its request reports or its
    // task is gone; each test keeps it on the stack and waits for done.
    HTTPSessionManager::Success success()
    {
        return [this](HTTPTask *task, const QJsonValue &value) {
            // QVERIFY returns from the lambda only, but QTest still records the failure for the
            // running test.
            QVERIFY(!done);
            done = true;
            succeeded = true;
            answer = value;
            request = task->originalRequest();
            status = task->statusCode();
        };
    }
    HTTPSessionManager::Failure failure()
    {
        return [this](HTTPTask *task, const HTTPError &e) {
            QVERIFY(!done);
            done = true;
            error = e;
            request = task->originalRequest();
            status = task->statusCode();
        };
    }
};

// kAnswer and kOther differ, so a test can tell a stored answer from a fresh one.
const QByteArray kAnswer = R"({"code":1,"list":[{"aid":"7","title":"标题"}]})";
const QByteArray kOther = R"({"code":1,"list":[]})";

// Parses as an object; text that is not a JSON object gives an empty QJsonObject.
QJsonValue json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// A non-empty NEWSCLIENT_TEST_DATA overrides where the malformed samples are read from; otherwise
// QFINDTESTDATA locates the folder relative to the test.
QString malformedFolder()
{
    const QString env = qEnvironmentVariable("NEWSCLIENT_TEST_DATA");
    if (!env.isEmpty())
        return env + QStringLiteral("/malformed");
    return QFINDTESTDATA("../../data/malformed");
}

} // namespace

// The client is one shared instance across all tests, so a test that changes its limits puts them
// back before its own request can finish.
class TestAPIClient : public QObject
{
    Q_OBJECT
private slots:
    // The host is set before any request, so a relative URL such as "list" is sent to /app/list on
    // this test's server.
    void init()
    {
        m_server = std::make_unique<ScriptedServer>();
        Settings::setHost(Settings::Host::Api, m_server->baseUrl());
        m_folder = std::make_unique<TestDataFolder>();
    }
    // The cache is closed before the folder is reset, so it no longer holds its database file open
    // when the per-test folder goes away.
    void cleanup()
    {
        APICache::close();
        m_folder.reset();
        m_server.reset();
        Settings::resetHosts();
    }

    // Expected encoding: appid is always 9, even if the caller passes one; keys are sorted; values
    // are percent-encoded with ~ kept; true becomes 1; lists repeat key[]; maps become key[sub]
    // with sorted subkeys.
    void getQuery_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::newRow("no parameters") << "list" << QVariantMap() << "/app/list"
                                       << "appid=9";
        // The caller's {"appid","5"} is dropped, giving "appid=9".
        QTest::newRow("caller appid replaced") << "list" << QVariantMap{{"appid", "5"}} << "/app/list"
                                               << "appid=9";
        QTest::newRow("sorted and escaped")
            << "search" << QVariantMap{{"q", "中 文+/=,&~"}, {"a", 2}, {"b", 1.5}, {"c", true}}
            << "/app/search"
            << "a=2&appid=9&b=1.5&c=1&q=%E4%B8%AD%20%E6%96%87%2B%2F%3D%2C%26~";
        QTest::newRow("nested values")
            << "list"
            << QVariantMap{{"ids", QVariantList{3, "x y"}}, {"m", QVariantMap{{"z", 1}, {"k", "v"}}}}
            << "/app/list"
            << "appid=9&ids%5B%5D=3&ids%5B%5D=x%20y&m%5Bk%5D=v&m%5Bz%5D=1";
        // Pairs already in the URL keep their order; appid and start are appended after them in
        // sorted order, giving "t=1&appver=2.1&appid=9&start=20".
        QTest::newRow("query in the url")
            << "list?t=1&appver=2.1" << QVariantMap{{"start", 20}} << "/app/list"
            << "t=1&appver=2.1&appid=9&start=20";
        // An absolute URL keeps its own path, with no /app prefix; "ABS" is replaced with the
        // server's base URL at run time.
        QTest::newRow("absolute url stays")
            << "ABS/points/score.php" << QVariantMap{{"uid", "1"}} << "/points/score.php"
            << "appid=9&uid=1";
    }
    void getQuery()
    {
        QFETCH(QString, url);
        QFETCH(QVariantMap, parameters);
        QFETCH(QString, path);
        url.replace("ABS", m_server->baseUrl());
        m_server->setJson(path, kAnswer);
        Outcome outcome;
        APIClient::sharedClient()->GET(url, parameters, outcome.success(), outcome.failure());
        WAIT_VERIFY(outcome.done);
        QVERIFY(outcome.succeeded);
        QCOMPARE(outcome.answer, json(kAnswer));
        QCOMPARE(m_server->requests().size(), 1);
        const ScriptedServer::Request sent = m_server->lastRequest();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.path, path);
        // QTEST compares against the "query" column of the current row.
        QTEST(sent.query, "query");
        QCOMPARE(sent.header("APPID"), QByteArray("9"));
        // the task's request is the URL that was sent
        QCOMPARE(outcome.request.url().query(QUrl::FullyEncoded), sent.query);
    }

    // A POST carries appid only as the APPID header, never in the query or body, for both
    // form-encoded and multipart bodies.
    void postCarriesHeaderButNoAppId()
    {
        m_server->setJson("/app/post", kAnswer);
        Outcome form;
        APIClient::sharedClient()->POST("post", QVariantMap{{"b", "中"}, {"a", "1+1"}}, form.success(),
                                        form.failure());
        WAIT_VERIFY(form.done);
        QVERIFY(form.succeeded);
        ScriptedServer::Request sent = m_server->lastRequest();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.query, QString());
        // {"b":"中","a":"1+1"} is sent sorted, with '+' encoded as %2B, and no appid pair in the
        // body.
        QCOMPARE(sent.body, QByteArray("a=1%2B1&b=%E4%B8%AD"));
        QCOMPARE(sent.header("APPID"), QByteArray("9"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));

        Outcome multipart;
        qint64 lastSent = -1;
        qint64 lastTotal = -1;
        // The file part is 50 000 bytes, so the upload progress callback has a sizeable body to
        // report on.
        const QByteArray picture(50'000, '\x89');
        APIClient::sharedClient()->POST(
            "post", HTTPSessionManager::FormFields{{"uid", 3}},
            [&](MultipartFormData &formData) {
                formData.appendPartWithFormData("yes", "flag");
                formData.appendPartWithFileData(picture, "Filedata", "avatar.jpg", "image/jpeg");
            },
            [&](qint64 sentBytes, qint64 total) {
                lastSent = sentBytes;
                lastTotal = total;
            },
            multipart.success(), multipart.failure());
        WAIT_VERIFY(multipart.done);
        QVERIFY(multipart.succeeded);
        sent = m_server->lastRequest();
        QCOMPARE(sent.query, QString());
        QCOMPARE(sent.header("APPID"), QByteArray("9"));
        QVERIFY(sent.header("Content-Type").startsWith("multipart/form-data; boundary="));
        QVERIFY(sent.body.contains("Content-Disposition: form-data; name=\"uid\"\r\n\r\n3\r\n"));
        QVERIFY(sent.body.contains("Content-Disposition: form-data; name=\"flag\"\r\n\r\nyes\r\n"));
        QVERIFY(sent.body.contains("form-data; name=\"Filedata\"; filename=\"avatar.jpg\""));
        QVERIFY(sent.body.contains("Content-Type: image/jpeg"));
        QVERIFY(sent.body.contains(picture));
        // The total also counts boundaries and part headers, so it is at least the picture's size,
        // and the last progress call reports everything sent.
        QVERIFY(lastTotal >= picture.size());
        QCOMPARE(lastSent, lastTotal);

        // neither POST was stored
        QVERIFY(APICache::cachedJSONObjectForURLRequest(form.request).isUndefined());
        // Nor is a stored date recorded for it.
        QVERIFY(!QXCommon::getCachedDateForRequest(form.request).isValid());
    }

    // Accepted: application/json with or without parameters, text/html, and text/plain in any
    // letter case; text/javascript, text/json and a missing header fail with BadContentType.
    void contentTypes_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("application/json") << QByteArray("application/json") << true;
        QTest::newRow("with charset") << QByteArray("application/json; charset=utf-8") << true;
        QTest::newRow("text/html") << QByteArray("text/html") << true;
        QTest::newRow("text/plain") << QByteArray("Text/Plain;charset=UTF-8") << true;
        QTest::newRow("text/javascript") << QByteArray("text/javascript") << false;
        QTest::newRow("text/json") << QByteArray("text/json") << false;
        QTest::newRow("none") << QByteArray() << false;
    }
    void contentTypes()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(bool, accepted);
        m_server->setJson("/app/item", kAnswer, contentType);
        Outcome outcome;
        APIClient::sharedClient()->GET("item", {}, outcome.success(), outcome.failure());
        WAIT_VERIFY(outcome.done);
        QCOMPARE(outcome.succeeded, accepted);
        if (!accepted)
            QCOMPARE(outcome.error.code, HTTPError::BadContentType);
        // Only an accepted answer is stored.
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(outcome.request).isUndefined(), !accepted);
    }

    // Each way a fetch can fail, with the HTTPError code it must produce; a dropped connection is
    // an Answer whose last field is true.
    void offlineAnswerOnFailure_data()
    {
        QTest::addColumn<ScriptedServer::Answer>("failing");
        QTest::addColumn<int>("code");
        QTest::newRow("status 500") << ScriptedServer::Answer{500, "text/html", "<h1>error</h1>", false}
                                    << int(HTTPError::BadStatus);
        QTest::newRow("status 404") << ScriptedServer::Answer{404, "application/json", kOther, false}
                                    << int(HTTPError::BadStatus);
        QTest::newRow("dropped connection")
            << ScriptedServer::Answer{200, "", "", true} << int(HTTPError::NetworkFailure);
        QTest::newRow("wrong content type") << ScriptedServer::Answer{200, "text/javascript", kOther, false}
                                            << int(HTTPError::BadContentType);
        QTest::newRow("malformed json")
            << ScriptedServer::Answer{200, "application/json", "{\"code\":", false}
            << int(HTTPError::BadJSON);
    }
    // A URL never fetched gets the failure handler. After a stored success, the same kind of
    // failure is answered from the copy through the success handler. NoOfflineFallback turns the
    // fallback off.
    void offlineAnswerOnFailure()
    {
        QFETCH(ScriptedServer::Answer, failing);
        QFETCH(int, code);
        VirtualClock clock;
        APIClient *client = APIClient::sharedClient();
        m_server->setJson("/app/item", kAnswer);

        // never fetched: the failure handler
        m_server->setAnswer("/app/other", failing);
        Outcome never;
        client->GET("other", {{"aid", 1}}, never.success(), never.failure());
        WAIT_VERIFY(never.done);
        QVERIFY(!never.succeeded);
        QCOMPARE(int(never.error.code), code);

        Outcome first;
        client->GET("item", {{"aid", 7}, {"appver", "2.1"}}, first.success(), first.failure());
        WAIT_VERIFY(first.done);
        QVERIFY(first.succeeded);
        // The clock has not moved yet, so the stored date equals now.
        QCOMPARE(QXCommon::getCachedDateForRequest(first.request), Scheduler::now());

        // Advancing by 60 000 moves now by 60 seconds, as the addSecs(-60) comparison below shows.
        clock.advance(60'000);
        m_server->setAnswer("/app/item", failing);
        Outcome offline;
        client->GET("item", {{"aid", 7}, {"appver", "2.1"}}, offline.success(), offline.failure());
        WAIT_VERIFY(offline.done);
        QVERIFY(offline.succeeded);
        QCOMPARE(offline.answer, json(kAnswer));
        // Only a bad status has a meaningful status code; transport and parse failures are not
        // compared.
        if (code == HTTPError::BadStatus)
            QCOMPARE(offline.status, failing.status);
        // the date stays the one of the successful fetch
        QCOMPARE(QXCommon::getCachedDateForRequest(first.request), Scheduler::now().addSecs(-60));

        // the same request without the fallback reaches the failure handler
        Outcome strict;
        client->GET("item", {{"aid", 7}, {"appver", "2.1"}}, strict.success(), strict.failure(),
                    APIClient::NoOfflineFallback);
        WAIT_VERIFY(strict.done);
        QVERIFY(!strict.succeeded);
        QCOMPARE(int(strict.error.code), code);
    }

    // NoOfflineFallback only stops the cache from being read: the answer it fetched is still
    // stored and later serves a default request.
    void noFallbackStillStores()
    {
        m_server->setJson("/app/item", kAnswer);
        Outcome first;
        APIClient::sharedClient()->GET("item", {}, first.success(), first.failure(),
                                       APIClient::NoOfflineFallback);
        WAIT_VERIFY(first.done);
        QVERIFY(first.succeeded);
        m_server->setAnswer("/app/item", {500, "text/html", "", false});
        Outcome offline;
        APIClient::sharedClient()->GET("item", {}, offline.success(), offline.failure());
        WAIT_VERIFY(offline.done);
        QVERIFY(offline.succeeded);
        QCOMPARE(offline.answer, json(kAnswer));
    }

    // A POST neither reads the answer stored for a GET nor writes over it.
    void postNeverReachesTheCache()
    {
        APIClient *client = APIClient::sharedClient();
        m_server->setJson("/app/item", kAnswer);
        Outcome get;
        client->GET("item", {}, get.success(), get.failure());
        WAIT_VERIFY(get.done);

        // a failing POST to the same URL text is not answered from the stored GET
        m_server->setAnswer("/app/item", {500, "text/html", "", false});
        Outcome failedPost;
        // The full GET URL, appid included, so the POST targets the same URL text as the stored
        // entry.
        client->POST(get.request.url().toString(), {}, failedPost.success(), failedPost.failure());
        WAIT_VERIFY(failedPost.done);
        QVERIFY(!failedPost.succeeded);
        QCOMPARE(failedPost.error.httpStatus, 500);

        // a successful POST does not replace the stored answer
        m_server->setJson("/app/item", kOther);
        Outcome post;
        client->POST(get.request.url().toString(), {}, post.success(), post.failure());
        WAIT_VERIFY(post.done);
        QVERIFY(post.succeeded);
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(get.request), json(kAnswer));
    }

    void storedEntryThatDoesNotParse()
    {
        m_server->setJson("/app/item", kAnswer);
        Outcome first;
        APIClient::sharedClient()->GET("item", {}, first.success(), first.failure());
        WAIT_VERIFY(first.done);
        APICache::waitForWrites(); // the file is changed behind the cache's back once the answer is in it
        {
            // A connection named "raw" keeps this handle apart from the one the cache uses.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "raw");
            db.setDatabaseName(DataFolder::documentPath("cache.db"));
            QVERIFY(db.open());
            QSqlQuery query(db);
            // No WHERE clause, so every entry is replaced; this test stores only one.
            QVERIFY(query.prepare("UPDATE entries SET answer = ?"));
            query.addBindValue(QByteArray("{\"code\":"));
            QVERIFY(query.exec());
        }
        // The scope above has already destroyed db and query, because Qt warns when a connection
        // is removed while handles to it are still in use.
        QSqlDatabase::removeDatabase("raw");
        // The dropped connection must reach the failure handler as NetworkFailure, since the
        // stored copy no longer parses.
        m_server->setAnswer("/app/item", {200, "", "", true});
        Outcome offline;
        APIClient::sharedClient()->GET("item", {}, offline.success(), offline.failure());
        WAIT_VERIFY(offline.done);
        QVERIFY(!offline.succeeded);
        QCOMPARE(offline.error.code, HTTPError::NetworkFailure);
    }

    // A cache file overwritten with garbage must read as empty, and the next successful fetch must
    // be stored again.
    void corruptCacheFile()
    {
        m_server->setJson("/app/item", kAnswer);
        Outcome first;
        APIClient::sharedClient()->GET("item", {}, first.success(), first.failure());
        WAIT_VERIFY(first.done);
        APICache::close();
        const QString path = DataFolder::documentPath("cache.db");
        // Removing the -wal and -shm side files leaves only the overwritten main file for SQLite
        // to open.
        QFile::remove(path + "-wal");
        QFile::remove(path + "-shm");
        QVERIFY(DataFolder::writeFileAtomically(path, QByteArray(4096, '\x17')));

        // the garbage holds nothing: the failure handler, then a new store works
        m_server->setAnswer("/app/item", {500, "text/html", "", false});
        Outcome offline;
        APIClient::sharedClient()->GET("item", {}, offline.success(), offline.failure());
        WAIT_VERIFY(offline.done);
        QVERIFY(!offline.succeeded);
        m_server->setJson("/app/item", kOther);
        Outcome again;
        APIClient::sharedClient()->GET("item", {}, again.success(), again.failure());
        WAIT_VERIFY(again.done);
        QVERIFY(again.succeeded);
        QCOMPARE(APICache::cachedJSONObjectForURLRequest(again.request), json(kOther));
    }

    void malformedAnswers_data()
    {
        // Each file of the folder with its expected outcome, from the folder's table.
        QTest::addColumn<QByteArray>("body");
        // Each table line is name, expected outcome, and a third column this test does not read;
        // empty lines and lines starting with '#' are skipped.
        QTest::addColumn<QString>("expected");
        const QDir folder(malformedFolder());
        QFile table(folder.filePath("outcomes.tsv"));
        QVERIFY2(table.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(table.fileName()));
        QStringList listed;
        for (const QByteArray &line : table.readAll().split('\n')) {
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QList<QByteArray> columns = line.split('\t');
            QCOMPARE(columns.size(), 3);
            const QString name = QString::fromUtf8(columns[0]);
            QFile file(folder.filePath(name));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
            QTest::newRow(qPrintable(name)) << file.readAll() << QString::fromUtf8(columns[1]);
            listed.append(name);
        }
        listed.sort();
        // The table must list exactly the .json files in the folder, so a sample without a row, or
        // a row without a file, fails here.
        QCOMPARE(listed, folder.entryList({"*.json"}, QDir::Files, QDir::Name));
        // A body nested 100 000 deep is built at run time rather than stored in a file.
        QTest::newRow("nesting 100000 deep")
            << QByteArray(100'000, '[') + QByteArray(100'000, ']') << QStringLiteral("BadJSON");
    }
    void malformedAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QCOMPARE(expected, QStringLiteral("BadJSON")); // the only outcome the table uses
        m_server->setJson("/app/bad", body);
        Outcome outcome;
        APIClient::sharedClient()->GET("bad", {}, outcome.success(), outcome.failure());
        WAIT_VERIFY(outcome.done);
        // If the body is wrongly accepted, the message shows the parsed answer.
        QVERIFY2(!outcome.succeeded, outcome.answer.toVariant().toString().toUtf8());
        QCOMPARE(outcome.error.code, HTTPError::BadJSON);
        QVERIFY(!outcome.error.description.isEmpty());
        // A rejected body is never stored.
        QVERIFY(APICache::cachedJSONObjectForURLRequest(outcome.request).isUndefined());
    }

    // An empty body with a JSON content type counts as success with a null value, and nothing is
    // stored for it.
    void emptyBodyIsANullAnswer()
    {
        m_server->setJson("/app/empty", "");
        Outcome outcome;
        APIClient::sharedClient()->GET("empty", {}, outcome.success(), outcome.failure());
        WAIT_VERIFY(outcome.done);
        QVERIFY(outcome.succeeded);
        QVERIFY(outcome.answer.isNull());
        QVERIFY(APICache::cachedJSONObjectForURLRequest(outcome.request).isUndefined());
    }

    // Starting a GET raises the activity count by one, and cancel lowers it at once. The task
    // object is later destroyed without either handler running.
    void cancelledTaskCallsNoHandler()
    {
        m_server->setJson("/app/item", kAnswer);
        NetworkActivityIndicator &activity = NetworkActivityIndicator::instance();
        const int before = activity.count();
        Outcome cancelled;
        QPointer<HTTPTask> task =
            APIClient::sharedClient()->GET("item", {}, cancelled.success(), cancelled.failure());
        QCOMPARE(activity.count(), before + 1);
        task->cancel();
        QCOMPARE(activity.count(), before);
        // a later request completes; the cancelled one never reports
        Outcome later;
        APIClient::sharedClient()->GET("item", {{"x", 1}}, later.success(), later.failure());
        WAIT_VERIFY(later.done);
        // The QPointer becomes null once the task object is destroyed.
        WAIT_VERIFY(task.isNull());
        QVERIFY(!cancelled.done);
        QCOMPARE(activity.count(), before);
    }

    // Both rows store an answer first, then make the next request exceed one bound, so the stored
    // copy answers it.
    void requestPastItsBoundsIsAnsweredFromTheCopy_data()
    {
        QTest::addColumn<bool>("stall");
        QTest::newRow("past the deadline") << true;
        QTest::newRow("past the body limit") << false;
    }
    void requestPastItsBoundsIsAnsweredFromTheCopy()
    {
        QFETCH(bool, stall);
        VirtualClock clock;
        APIClient *client = APIClient::sharedClient();
        // The defaults are saved so the shared client can be given them back.
        const qint64 deadline = client->deadlineInterval();
        const qint64 limit = client->maximumBodySize();
        m_server->setJson("/app/item", kAnswer);
        Outcome first;
        client->GET("item", {}, first.success(), first.failure());
        WAIT_VERIFY(first.done);
        QVERIFY(first.succeeded);

        // The clock counts milliseconds, so a deadline of 30 is reached by the 30 000 step below,
        // 30 seconds as with the 60 000 step in offlineAnswerOnFailure.
        client->setDeadlineInterval(30);
        client->setMaximumBodySize(1024);
        if (stall)
            m_server->setStalled("/app/item");
        else
            m_server->setEndless("/app/item");
        Outcome offline;
        client->GET("item", {}, offline.success(), offline.failure());
        // Restored right after the call; the request already started still gets answered from the
        // copy, so it keeps the bounds it began with.
        client->setDeadlineInterval(deadline);
        client->setMaximumBodySize(limit);
        if (stall) {
            // Waits until the server holds the second request, so the clock moves only after the
            // stalled request has started.
            WAIT_COMPARE(m_server->requests().size(), 2);
            clock.advance(30'000);
        }
        WAIT_VERIFY(offline.done);
        QVERIFY(offline.succeeded);
        QCOMPARE(offline.answer, json(kAnswer));
    }

    // A file URL fails with InvalidURL, reported only after GET returns, and nothing is sent to
    // the server.
    void onlyWebUrls()
    {
        Outcome outcome;
        APIClient::sharedClient()->GET("file:///etc/passwd", {}, outcome.success(), outcome.failure());
        QVERIFY(!outcome.done); // never inside the call
        WAIT_VERIFY(outcome.done);
        QVERIFY(!outcome.succeeded);
        QCOMPARE(outcome.error.code, HTTPError::InvalidURL);
        QVERIFY(m_server->requests().isEmpty());
    }

private:
    // Both are recreated in init and dropped in cleanup, so every test starts with a new server
    // and an empty data folder.
    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<TestDataFolder> m_folder;
};

// Runs the tests with a non-GUI application and its event loop; the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestAPIClient)
#include "tst_apiclient.moc"
