// The API client against the stand-in portal over real HTTP: the conventions every service sees and
// the offline copy standing in for failed GETs.
#include "Common/APIClient.h"
#include "Foundation/Json.h"
#include "Foundation/Settings.h"
#include "PortalFixture.h"
#include "TestDataFolder.h"
#include "Wait.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {
struct Outcome
{
    bool done = false;
    bool succeeded = false;
    QJsonValue answer;
    HTTPError error;

    HTTPSessionManager::Success success()
    {
        return [this](HTTPTask *, const QJsonValue &value) {
            done = succeeded = true;
            answer = value;
        };
    }
    HTTPSessionManager::Failure failure()
    {
        return [this](HTTPTask *, const HTTPError &e) {
            done = true;
            error = e;
        };
    }
};

QString pointsUrl()
{
    return Settings::host(Settings::Host::Points) + "/data.ashx?class=point";
}
} // namespace

class TestAPIClientPortal : public QObject
{
    Q_OBJECT
private slots:
    void getCarriesAppIdAsHeaderAndParameter()
    {
        TestDataFolder folder;
        PortalFixture portal;
        QVERIFY(portal.isRunning());
        Outcome out;
        APIClient::sharedClient()->GET("?class=list", {{"typeid", "1"}, {"appid", "77"}}, out.success(),
                                       out.failure());
        WAIT_VERIFY(out.done);
        QVERIFY(out.succeeded);
        // The channel's rows came back: a non-empty list whose rows carry an id and a title.
        const QJsonArray rows = Json::array(Json::object(out.answer).value("data").toObject().value("list"));
        QVERIFY(!rows.isEmpty());
        QVERIFY(!Json::string(rows.first().toObject().value("aid")).isEmpty());
        QVERIFY(!Json::string(rows.first().toObject().value("title")).isEmpty());
        const auto requests = portal->requests(Portal::Service::Api, "/app/");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().queryValues("appid"), QStringList{"9"});
        QCOMPARE(requests.first().header("APPID"), QByteArray("9"));
    }

    void postCarriesHeaderAndIsNeverCached()
    {
        TestDataFolder folder;
        PortalFixture portal;
        Outcome first;
        APIClient::sharedClient()->POST(Settings::host(Settings::Host::Comment) + "/comment2/api/vote.ashx",
                                        {{"cid", "1"}, {"vid", "1001"}}, first.success(), first.failure());
        WAIT_VERIFY(first.done);
        const auto requests = portal->requests(Portal::Service::Comment);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().header("APPID"), QByteArray("9"));
        QVERIFY(!requests.first().hasQuery("appid"));
        // The same POST failing now is not answered from any copy.
        portal->setFailure("/comment2/api/vote.ashx", Portal::Failure::serverError());
        Outcome second;
        APIClient::sharedClient()->POST(Settings::host(Settings::Host::Comment) + "/comment2/api/vote.ashx",
                                        {{"cid", "1"}, {"vid", "1001"}}, second.success(), second.failure());
        WAIT_VERIFY(second.done);
        QVERIFY(!second.succeeded);
    }

    void failedGetIsAnsweredFromTheOfflineCopy_data()
    {
        QTest::addColumn<int>("failure");
        QTest::newRow("500") << 0;
        QTest::newRow("dropped") << 1;
        QTest::newRow("wrong type") << 2;
        QTest::newRow("broken body") << 3;
    }
    void failedGetIsAnsweredFromTheOfflineCopy()
    {
        QFETCH(int, failure);
        TestDataFolder folder;
        PortalFixture portal;
        const QVariantMap params{{"userid", "42"}, {"channel", "英雄联盟"}};
        Outcome online;
        APIClient::sharedClient()->GET(pointsUrl(), params, online.success(), online.failure());
        WAIT_VERIFY(online.done);
        QVERIFY(online.succeeded);

        const Portal::Failure failures[] = {Portal::Failure::serverError(), Portal::Failure::dropConnection(),
                                            Portal::Failure::wrongContentType(),
                                            Portal::Failure::brokenBody()};
        portal->setFailure("/data.ashx", failures[failure]);
        Outcome offline;
        APIClient::sharedClient()->GET(pointsUrl(), params, offline.success(), offline.failure());
        WAIT_VERIFY(offline.done);
        QVERIFY(offline.succeeded);
        QCOMPARE(offline.answer, online.answer);

        // Never fetched before: the failure handler runs.
        Outcome never;
        APIClient::sharedClient()->GET(pointsUrl(), {{"userid", "43"}, {"channel", "英雄联盟"}},
                                       never.success(), never.failure());
        WAIT_VERIFY(never.done);
        QVERIFY(!never.succeeded);

        // A request that must not be answered from the copy reaches the failure handler.
        Outcome strict;
        APIClient::sharedClient()->GET(pointsUrl(), params, strict.success(), strict.failure(),
                                       APIClient::NoOfflineFallback);
        WAIT_VERIFY(strict.done);
        QVERIFY(!strict.succeeded);
    }

    // Every malformed answer of the portal's sample set has its outcome: JSON of the wrong shape
    // succeeds (the screens check the types they read), anything that is not a JSON object or array
    // fails. The request never has an offline copy (a new typeid each time), so a failure stays one.
    void malformedAnswersReachTheirPath_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("succeeds");
        for (const auto &[file, succeeds] : malformedOutcomes())
            QTest::newRow(qPrintable(file)) << file << succeeds;
    }
    void malformedAnswersReachTheirPath()
    {
        QFETCH(QString, file);
        QFETCH(bool, succeeds);
        TestDataFolder folder;
        PortalFixture portal;
        const QString path = QDir(Portal::dataPath("malformed")).filePath(file);
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
        portal->setFailure("/app/", Portal::Failure::file(path));
        Outcome out;
        APIClient::sharedClient()->GET("?class=list", {{"typeid", file}}, out.success(), out.failure());
        WAIT_VERIFY(out.done);
        QCOMPARE(out.succeeded, succeeds);
    }

    // A file added to the sample set needs its expected outcome in the table.
    void everyMalformedSampleHasAnOutcome()
    {
        QStringList listed;
        for (const auto &[file, succeeds] : malformedOutcomes())
            listed << file;
        listed.sort();
        QCOMPARE(QDir(Portal::dataPath("malformed")).entryList(QDir::Files, QDir::Name), listed);
    }

private:
    static QList<QPair<QString, bool>> malformedOutcomes()
    {
        return {
            {"deep-nesting.json", false},
            {"empty-array.json", true},
            {"empty-object.json", true},
            {"empty.json", true}, // an empty body is a null answer
            {"huge-numbers.json", false},
            {"invalid-utf8.json", false},
            {"null.json", false},
            {"truncated.json", false},
            {"wrong-type-data-array.json", true},
            {"wrong-type-items.json", true},
            {"wrong-type-list-string.json", true},
            {"wrong-type-values.json", true},
        };
    }
};

QTEST_MAIN(TestAPIClientPortal)
#include "tst_apiclient_portal.moc"
