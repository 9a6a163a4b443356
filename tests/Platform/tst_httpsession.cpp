/*
 * Tests HTTPSessionManager against a ScriptedServer: how a GET answer becomes a JSON value or an
 * HTTPError, where large answers are parsed, how the deadline is measured on a VirtualClock, and
 * how the body limit ends oversized answers. init gives each test, and each data row, a fresh
 * server and a manager whose base URL points at it. Outcome turns the two callbacks into plain
 * fields that the test then checks. BusyPool occupies every thread of a pool, so work queued there
 * stays queued until the test calls release.
 */
#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Foundation/Workers.h"
#include "Network/HTTPSessionManager.h"
#include "ScriptedServer.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <memory>

namespace {

// What one request ended with, and on which thread its handler ran.
struct Outcome
{
    // Both callbacks check and set done, so a second delivery of either kind fails the test.
    bool done = false;
    bool succeeded = false;
    bool onMainThread = false;
    QJsonValue answer;
    HTTPError error;

    HTTPSessionManager::Success success()
    {
        // The lambda captures this, so the Outcome must outlive every callback the manager can
        // still make; each test keeps it as a local until the end.
        return [this](HTTPTask *, const QJsonValue &value) {
            QVERIFY(!done);
            done = true;
            succeeded = true;
            // Compared with the application object's thread, so the tests can require main-thread
            // delivery even when parsing ran on a worker.
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            answer = value;
        };
    }
    HTTPSessionManager::Failure failure()
    {
        return [this](HTTPTask *, const HTTPError &e) {
            QVERIFY(!done);
            done = true;
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            error = e;
        };
    }
};

// A valid answer of at least size bytes: a news list of many rows.
QByteArray largeAnswer(qsizetype size)
{
    // Each row carries escaped quotes, multibyte UTF-8, an integer, a fraction, a boolean and a
    // null, so a large answer exercises every kind of token throughout.
    const QByteArray row = "{\"aid\":\"1234\",\"title\":\"赛况回顾 "
                           "\\\"决赛\\\"\",\"click\":345,\"score\":4.5,\"hot\":true,\"tag\":null}";
    QByteArray body = R"({"code":1,"list":[)" + row;
    // The size is checked before a row is added, so the result overshoots size by up to one row
    // and its comma, plus the closing "]}".
    while (body.size() < size)
        body += ',' + row;
    return body + "]}";
}

// Keeps every thread of a pool (the client's workers unless told) busy until released, so that work
// queued there waits.
class BusyPool
{
public:
    // One blocking task is queued for each of maxThreadCount threads, and m_threads remembers how
    // many there are to free later.
    explicit BusyPool(QThreadPool *pool = Workers::pool()) : m_threads(pool->maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i)
            pool->start([this] {
                m_started.release();
                m_gate.acquire();
                m_left.release();
            });
        // Blocks until every task runs, so each thread is held before the constructor returns.
        m_started.acquire(m_threads);
    }
    ~BusyPool() { release(); }
    // Lets the threads go and waits until each has left the gate, which goes with this object.
    void release()
    {
        // Opens the gate once for each task, then waits until each task has passed it.
        m_gate.release(m_threads);
        m_left.acquire(m_threads);
        // With m_threads at zero, the destructor's call after an explicit release acquires and
        // releases nothing.
        m_threads = 0;
    }

private:
    int m_threads;
    QSemaphore m_started;
    QSemaphore m_gate;
    QSemaphore m_left;
};

} // namespace

class TestHTTPSession : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function and data row, so no server answer, deadline or limit set by
    // one test carries into the next.
    void init()
    {
        m_server = std::make_unique<ScriptedServer>();
        m_manager = std::make_unique<HTTPSessionManager>(QUrl(m_server->baseUrl()));
    }
    void cleanup()
    {
        // The manager is destroyed first, while the server its base URL names still exists.
        m_manager.reset();
        m_server.reset();
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("answer"); // compact JSON of the answer of a success ("null")

        // Good rows expect NoError with an answer; bad rows expect BadJSON with no answer.
        const auto ok = [](const char *name, const QByteArray &body, const QByteArray &answer) {
            QTest::newRow(name) << QByteArray("application/json") << body << int(HTTPError::NoError)
                                << answer;
        };
        const auto bad = [](const char *name, const QByteArray &body) {
            QTest::newRow(name) << QByteArray("application/json") << body << int(HTTPError::BadJSON)
                                << QByteArray();
        };
        // The expected text is parsed again in answers() and compared as a QJsonValue, so key
        // order does not matter; the duplicate-key row relies on the same comparison.
        ok("object", R"({"b":[1,2.5,"x",true,null],"a":{}})", R"({"a":{},"b":[1,2.5,"x",true,null]})");
        ok("array with escapes", "[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\",\"\\u4e2d\\ud83c\\udf00\"]",
           "[\"\\\"\\\\/\\b\\f\\n\\r\\t\",\"中\xF0\x9F\x8C\x80\"]");
        // -0.5e1 is -5, so the exponent is applied and the whitespace around tokens is dropped.
        ok("white space around", " \r\n\t[ 1 , { \"a\" : -0.5e1 } ]\n", R"([1,{"a":-5}])");
        ok("one byte-order mark", "\xEF\xBB\xBF[1]", "[1]");
        ok("repeated key keeps the last", R"({"a":1,"a":2})", R"({"a":2})");
        ok("64-bit integers", "[9223372036854775807,-9223372036854775808]",
           "[9223372036854775807,-9223372036854775808]");
        // A nesting depth of 1024 is accepted, and the row at 1025 below must fail, which fixes
        // the limit between them.
        ok("1024 levels", QByteArray(1024, '[') + QByteArray(1024, ']'),
           QByteArray(1024, '[') + QByteArray(1024, ']'));
        // A body that is empty or holds only whitespace succeeds with a null value instead of
        // failing.
        ok("empty body", "", "null");
        ok("blank body", " \r\n", "null");
        bad("1025 levels", QByteArray(1025, '[') + QByteArray(1025, ']'));
        bad("point without fraction", "[1.]");
        bad("unknown escape", R"(["\a"])");
        bad("raw control character", "[\"a\x01\"]");
        bad("lone surrogate", R"(["\ud800"])");
        bad("integer past 64 bits", "[123456789012345678901234567890]");
        bad("a scalar", "true");
        bad("two values", "[1][2]");
        // Unlike an empty body, a lone byte-order mark is a failure.
        bad("only a byte-order mark", "\xEF\xBB\xBF");
        // The content type is checked before the body, an empty one included.
        QTest::newRow("empty body as a picture")
            << QByteArray("image/png") << QByteArray() << int(HTTPError::BadContentType) << QByteArray();
        QTest::newRow("empty body without type")
            << QByteArray() << QByteArray() << int(HTTPError::BadContentType) << QByteArray();
        QTest::newRow("json as a picture")
            << QByteArray("image/png") << QByteArray("[1]") << int(HTTPError::BadContentType) << QByteArray();
    }
    void answers()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, code);
        QFETCH(QByteArray, answer);
        m_server->setAnswer("/a", {200, contentType, body, false});
        Outcome outcome;
        m_manager->GET("a", {}, outcome.success(), outcome.failure());
        WAIT_VERIFY(outcome.done);
        QVERIFY(outcome.onMainThread);
        QCOMPARE(int(outcome.error.code), code);
        QCOMPARE(outcome.succeeded, code == HTTPError::NoError);
        if (outcome.succeeded) {
            const QJsonDocument document = QJsonDocument::fromJson(answer);
            // "null" stands for the empty-body answer; every other expected text is an object or
            // an array, because a top-level scalar is rejected.
            const QJsonValue expected = answer == "null"      ? QJsonValue(QJsonValue::Null)
                                        : document.isObject() ? QJsonValue(document.object())
                                                              : QJsonValue(document.array());
            QCOMPARE(outcome.answer, expected);
        } else {
            // Each failure must carry a readable description, not just a code.
            QVERIFY(!outcome.error.description.isEmpty());
        }
    }

    void largeAnswerIsParsedOffTheMainThread_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("delivered") << false;
        QTest::newRow("cancelled while parsing") << true;
    }
    void largeAnswerIsParsedOffTheMainThread()
    {
        QFETCH(bool, cancel);
        // Four times the threshold, so the answer is too big to be parsed on the main thread.
        const QByteArray body = largeAnswer(HTTPSessionManager::parseOnMainThreadBytes * 4);
        m_server->setJson("/large", body);
        // With every worker held, the parse job waits, and the test can look at the task before
        // any parsing happens.
        BusyPool pool;
        Outcome outcome;
        QPointer<HTTPTask> task = m_manager->GET("large", {}, outcome.success(), outcome.failure());
        // The answer has come and waits for a worker: the main thread did not parse it.
        WAIT_VERIFY(task && task->findChild<QFutureWatcherBase *>());
        QVERIFY(!outcome.done);
        // The cancel comes after the answer has arrived but before a worker is free to parse it.
        if (cancel)
            task->cancel();
        pool.release();
        if (cancel) {
            // The task is deleted, the pool is drained and posted events are processed, yet
            // neither callback runs: a cancelled task delivers no parse result.
            WAIT_VERIFY(task.isNull());
            Workers::pool()->waitForDone();
            QCoreApplication::processEvents();
            QVERIFY(!outcome.done);
            return;
        }
        WAIT_VERIFY(outcome.done);
        QVERIFY(outcome.succeeded);
        QVERIFY(outcome.onMainThread);
        // The answer must match Qt's own parse of the same body.
        QCOMPARE(outcome.answer, QJsonValue(QJsonDocument::fromJson(body).object()));
    }

    // Qt's painting waits on the global pool for the pieces of a large picture operation: a large answer
    // is read, with its long texts, while every thread there is taken.
    void largeAnswerIsReadWhileTheGlobalPoolIsBusy()
    {
        // 4000 repeats of an 8-character string make 32000 characters, or 96000 UTF-8 bytes.
        const QString longText = QStringLiteral("很长的评论内容，").repeated(4000);
        QByteArray body = largeAnswer(HTTPSessionManager::parseOnMainThreadBytes * 4);
        // Removes the closing "]}" so that the list can be closed again with a "text" field added
        // after it.
        body.chop(2);
        body += "],\"text\":\"" + longText.toUtf8() + "\"}";
        m_server->setJson("/large", body);
        // Every thread of QThreadPool::globalInstance() is held, so the request can finish only if
        // reading the answer needs no free thread there.
        BusyPool painting(QThreadPool::globalInstance());
        Outcome outcome;
        m_manager->GET("large", {}, outcome.success(), outcome.failure());
        WAIT_VERIFY(outcome.done);
        QVERIFY(outcome.succeeded);
        QCOMPARE(outcome.answer.toObject().value("text").toString(), longText);
        QCOMPARE(outcome.answer, QJsonValue(QJsonDocument::fromJson(body).object()));
    }

    void largeMalformedAnswerFails_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("parsed on a worker") << HTTPSessionManager::parseOnMainThreadBytes * 4;
        QTest::newRow("validated beside Qt's reader") << qsizetype(3 * 1024 * 1024);
    }
    void largeMalformedAnswerFails()
    {
        // "4." near the end: a number that only a lenient reader takes.
        QFETCH(qsizetype, size);
        QByteArray body = largeAnswer(size);
        // Only the last "4.5" is cut to "4.", so the error sits near the end of the body.
        const qsizetype last = body.lastIndexOf("4.5");
        body.replace(last, 3, "4.");
        // QJsonDocument accepts the damaged body, so the BadJSON must come from the manager's own
        // stricter check, at both sizes.
        QVERIFY(!QJsonDocument::fromJson(body).isNull());
        m_server->setJson("/large", body);
        Outcome outcome;
        m_manager->GET("large", {}, outcome.success(), outcome.failure());
        WAIT_VERIFY(outcome.done);
        QVERIFY(outcome.onMainThread);
        QCOMPARE(outcome.error.code, HTTPError::BadJSON);
    }

    void boundsDefaultToTheBuildSettings()
    {
        // Without setters, both bounds come from Settings.
        QCOMPARE(m_manager->deadlineInterval(), Settings::requestDeadlineSeconds());
        QCOMPARE(m_manager->maximumBodySize(), Settings::maxResponseBytes());
        // far above any real answer or picture
        QVERIFY(Settings::requestDeadlineSeconds() >= 120);
        QVERIFY(Settings::maxResponseBytes() >= 32 * 1024 * 1024);
    }

    void deadlineEndsATricklingAnswer()
    {
        // The clock runs in milliseconds, so a 300 s deadline is 300000: nothing at 299999,
        // failure at the next tick.
        VirtualClock clock;
        m_manager->setDeadlineInterval(300);
        m_server->setStalled("/slow");
        Outcome outcome;
        QPointer<HTTPTask> task = m_manager->GET("slow", {}, outcome.success(), outcome.failure());
        // The clock is advanced only once the server has the request.
        WAIT_COMPARE(m_server->requests().size(), 1);
        clock.advance(299'999);
        QCoreApplication::processEvents();
        QVERIFY(!outcome.done);
        clock.advance(1);
        WAIT_VERIFY(outcome.done);
        QVERIFY(!outcome.succeeded);
        QCOMPARE(outcome.error.code, HTTPError::NetworkFailure);
        QCOMPARE(outcome.error.networkError, QNetworkReply::TimeoutError);
        // The description names the interval that ran out.
        QVERIFY(outcome.error.description.contains("300"));
        // The timed-out task is deleted after it reports.
        WAIT_VERIFY(task.isNull());
    }

    void answerWithinTheDeadlineIsKept()
    {
        VirtualClock clock;
        m_manager->setDeadlineInterval(1);
        m_server->setJson("/a", "[1]");
        Outcome outcome;
        m_manager->GET("a", {}, outcome.success(), outcome.failure());
        WAIT_VERIFY(outcome.done);
        QVERIFY(outcome.succeeded);
        clock.advance(10'000); // the finished request's deadline is gone: nothing runs twice
    }

    void bodyLimit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("exactly the limit") << "limit" << true;
        QTest::newRow("declared past the limit") << "over" << false;
        QTest::newRow("endless chunked body") << "endless" << false;
    }
    void bodyLimit()
    {
        QFETCH(QString, kind);
        QFETCH(bool, succeeds);
        // The limit is 1 MiB. largeAnswer(limit - 100) stays short of it because one row adds
        // under 100 bytes, and the spaces inserted before the closing "]}" pad the body to exactly
        // the limit while keeping it valid JSON.
        const qint64 limit = 1024 * 1024;
        m_manager->setMaximumBodySize(limit);
        QByteArray body = largeAnswer(limit - 100);
        body.insert(body.size() - 2, QByteArray(limit - body.size(), ' '));
        QCOMPARE(body.size(), limit);
        // "limit" sends exactly the limit, "over" sends one byte more, and "endless" sends a
        // chunked body with no length.
        if (kind == "limit")
            m_server->setJson("/big", body);
        else if (kind == "over")
            m_server->setJson("/big", body + " ");
        else
            m_server->setEndless("/big");
        Outcome outcome;
        m_manager->GET("big", {}, outcome.success(), outcome.failure());
        WAIT_VERIFY(outcome.done);
        QCOMPARE(outcome.succeeded, succeeds);
        // Both kinds of overflow fail as NetworkFailure, with the limit named in the description.
        if (!succeeds) {
            QCOMPARE(outcome.error.code, HTTPError::NetworkFailure);
            QVERIFY(outcome.error.description.contains(QString::number(limit)));
        }
    }

private:
    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<HTTPSessionManager> m_manager;
};

// Runs on a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestHTTPSession)
#include "tst_httpsession.moc"
