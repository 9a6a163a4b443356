// The API client against the stand-in portal over real HTTP: the conventions every service sees and
// the offline copy standing in for failed GETs.
#include "Common/APIClient.h"
#include "Foundation/Json.h"
#include "Foundation/Settings.h"
#include "PortalFixture.h"
#include "TestDataFolder.h"

#include <QDir>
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
        QTRY_VERIFY(out.done);
        QVERIFY(out.succeeded);
        QVERIFY(Json::array(out.answer.toObject().value("data").toObject().value("list")).size() > 0 ||
                out.answer.isObject());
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
        QTRY_VERIFY(first.done);
        const auto requests = portal->requests(Portal::Service::Comment);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().header("APPID"), QByteArray("9"));
        QVERIFY(!requests.first().hasQuery("appid"));
        // The same POST failing now is not answered from any copy.
        portal->setFailure("/comment2/api/vote.ashx", Portal::Failure::serverError());
        Outcome second;
        APIClient::sharedClient()->POST(Settings::host(Settings::Host::Comment) + "/comment2/api/vote.ashx",
                                        {{"cid", "1"}, {"vid", "1001"}}, second.success(), second.failure());
        QTRY_VERIFY(second.done);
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
        QTRY_VERIFY(online.done);
        QVERIFY(online.succeeded);

        const Portal::Failure failures[] = {Portal::Failure::serverError(), Portal::Failure::dropConnection(),
                                            Portal::Failure::wrongContentType(),
                                            Portal::Failure::brokenBody()};
        portal->setFailure("/data.ashx", failures[failure]);
        Outcome offline;
        APIClient::sharedClient()->GET(pointsUrl(), params, offline.success(), offline.failure());
        QTRY_VERIFY(offline.done);
        QVERIFY(offline.succeeded);
        QCOMPARE(offline.answer, online.answer);

        // Never fetched before: the failure handler runs.
        Outcome never;
        APIClient::sharedClient()->GET(pointsUrl(), {{"userid", "43"}, {"channel", "英雄联盟"}},
                                       never.success(), never.failure());
        QTRY_VERIFY(never.done);
        QVERIFY(!never.succeeded);

        // A request that must not be answered from the copy reaches the failure handler.
        Outcome strict;
        APIClient::sharedClient()->GET(pointsUrl(), params, strict.success(), strict.failure(),
                                       APIClient::NoOfflineFallback);
        QTRY_VERIFY(strict.done);
        QVERIFY(!strict.succeeded);
    }

    void malformedAnswersReachTheFailurePath()
    {
        TestDataFolder folder;
        PortalFixture portal;
        const QDir dir(Portal::dataPath("malformed"));
        const QStringList files = dir.entryList(QDir::Files);
        QVERIFY(files.size() >= 8);
        for (const QString &file : files) {
            portal->setFailure("/app/", Portal::Failure::file(dir.filePath(file)));
            Outcome out;
            APIClient::sharedClient()->GET("?class=list", {{"typeid", file}}, out.success(), out.failure());
            QTRY_VERIFY2(out.done, qPrintable(file));
            // Valid JSON of the wrong shape may succeed (screens check types); nothing crashes, and what
            // does not parse never succeeds.
            if (file.startsWith("truncated") || file.startsWith("deep") || file.startsWith("invalid"))
                QVERIFY2(!out.succeeded, qPrintable(file));
        }
    }
};

QTEST_MAIN(TestAPIClientPortal)
#include "tst_apiclient_portal.moc"
