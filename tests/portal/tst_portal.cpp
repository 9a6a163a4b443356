/*
 * Runs a local Portal of fake web services over real HTTP through a QNetworkAccessManager and
 * checks each answer's status, content type and body, along with the portal's own request log.
 * Every test gets a fresh Portal started with base 0 and a fresh manager from init, and cleanup
 * destroys both. The helpers get and post build requests and hand the reply to collect, which
 * waits up to ten seconds and turns it into an Answer. The tests cover ports, channel paging,
 * injected failures keyed by path or full URL, comment posting and voting, check-in points,
 * sign-in and the malformed data corpus.
 */
#include "Portal.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTest>

#include <memory>

namespace {

// Snapshot of one reply; finished stays false when collect gave up waiting, so a timeout can be
// told apart from a network error.
struct Answer
{
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray contentType;
    QByteArray body;

    // A body that is not valid JSON, or whose top level is not a container (such as "null"),
    // yields an empty object, so chained lookups like ["data"]["list"] give undefined instead of
    // failing.
    QJsonValue json() const
    {
        const QJsonDocument document = QJsonDocument::fromJson(body);
        return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
};

// Takes ownership of the reply; the deleter calls deleteLater, so every return path, the timeout
// included, schedules the reply for deletion through the event loop.
Answer collect(QNetworkReply *reply)
{
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(
        reply, [](QNetworkReply *r) { r->deleteLater(); });
    Answer answer;
    // The spy is only set up while the reply is unfinished; a reply that has already finished
    // would never emit the signal again, and the wait would run out.
    if (!reply->isFinished()) {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // wait() runs the event loop for up to 10000 ms; on timeout the Answer keeps its defaults,
        // with finished false and status 0.
        if (!finished.wait(10000))
            return answer;
    }
    answer.finished = true;
    answer.error = reply->error();
    // Stays 0 when no HTTP response arrived at all, for example on a dropped connection.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    answer.body = reply->readAll();
    return answer;
}

// Every GET carries an APPID header of "9" unless an empty appId is passed, in which case the
// header is left out.
Answer get(QNetworkAccessManager &network, const QString &url, const QByteArray &appId = "9")
{
    QNetworkRequest request{QUrl(url)};
    if (!appId.isEmpty())
        request.setRawHeader("APPID", appId);
    return collect(network.get(request));
}

// Builds an urlencoded body from the fields in order, percent-encoding each key and value; for
// example {"a","x y"},{"b","&"} gives "a=x%20y&b=%26".
Answer post(QNetworkAccessManager &network, const QString &url, const QList<QPair<QString, QString>> &fields)
{
    QByteArray body;
    for (const auto &field : fields) {
        // The '&' goes only between fields, so the body never starts with one.
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(field.first) + '=' + QUrl::toPercentEncoding(field.second);
    }
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("APPID", "9");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    return collect(network.post(request, body));
}

// The twelve fields of a comment on item 1003 in the "news" domain; content sits at index 2, which
// later tests edit by position, and rid names the comment being answered.
QList<QPair<QString, QString>> commentFields(const QString &content, const QString &rid = "0")
{
    return {{"newsid", "1003"},   {"domain", "news"},          {"content", content},
            {"user", "峡谷之巅"}, {"userid", "345"},           {"channel", "1"},
            {"commenttype", "0"}, {"format", "txt"},           {"qtype", "0"},
            {"rid", rid},         {"title", "新英雄技能曝光"}, {"newsurl", "http://127.0.0.1/1003/"}};
}

} // namespace

class TestPortal : public QObject
{
    Q_OBJECT
private slots:
    // Base 0 makes the portal pick its own ports; the first test checks they come out nonzero and
    // distinct.
    void init()
    {
        portal = std::make_unique<Portal>();
        QVERIFY(portal->start(0));
        network = std::make_unique<QNetworkAccessManager>();
    }
    // The manager is released before the portal, in reverse order of init.
    void cleanup()
    {
        network.reset();
        portal.reset();
    }

    // One port is collected per service, so a duplicate would shrink the set below
    // Portal::ServiceCount.
    void startsEveryServiceOnItsOwnPort()
    {
        QSet<quint16> ports;
        for (int i = 0; i < Portal::ServiceCount; ++i)
            ports.insert(portal->port(Portal::Service(i)));
        QCOMPARE(ports.size(), Portal::ServiceCount);
        QVERIFY(!ports.contains(0));
        QCOMPARE(portal->baseUrl(Portal::Service::Cache),
                 QStringLiteral("http://127.0.0.1:%1").arg(portal->port(Portal::Service::Cache)));

        // A fixed base that is already taken is refused, and the second portal listens nowhere.
        Portal second;
        // Both expected messages must be logged, or the test fails; matching them also keeps them
        // out of the output.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("listen failed"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^portal: cannot listen"));
        // The Api port is already bound by the first portal, so a second portal using it as its
        // base must refuse to start.
        QVERIFY(!second.start(portal->port(Portal::Service::Api)));
        QVERIFY(!second.isRunning());
    }

    // Each row gives the service, the path, the expected status and the expected content-type
    // prefix.
    void servicesAnswerOnTheirPorts_data()
    {
        QTest::addColumn<Portal::Service>("service");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");

        using S = Portal::Service;
        QTest::newRow("channel list") << S::Cache << "/app/?class=indextitle&appver=2.1&appid=9" << 200
                                      << QByteArray("application/json");
        QTest::newRow("launch image") << S::Cache << "/app/?class=wallpaper&appver=2.1&appid=9" << 200
                                      << QByteArray("application/json");
        QTest::newRow("article page")
            << S::Cache << "/app/?class=html5&aid=1001&ver=1.7&appid=9" << 200 << QByteArray("text/html");
        QTest::newRow("unknown article")
            << S::Cache << "/app/?class=html5&aid=999&ver=1.7&appid=9" << 404 << QByteArray("text/html");
        QTest::newRow("picture") << S::Cache << "/pic/64x48/item-1001.jpg" << 200 << QByteArray("image/jpeg");
        QTest::newRow("hot keywords")
            << S::Api << "/app2all/?appid=9" << 200 << QByteArray("application/json");
        QTest::newRow("comment count") << S::Comment << "/comment2/api/count.ashx?aid=1001&appid=9" << 200
                                       << QByteArray("application/json");
        QTest::newRow("balance") << S::Points << "/data.ashx?class=point&userid=345&channel=x&appid=9" << 200
                                 << QByteArray("application/json");
        QTest::newRow("avatar") << S::Avatar << "/avatar.php?uid=345&size=middle" << 200
                                << QByteArray("image/jpeg");
        QTest::newRow("about page") << S::Web << "/topic/about_mabout/" << 200 << QByteArray("text/html");
        // The User service answers a GET with 405.
        QTest::newRow("user service takes posts only")
            << S::User << "/api/action.ashx" << 405 << QByteArray("application/json");
        QTest::newRow("not yet served")
            << S::Open << "/api/action.ashx" << 404 << QByteArray("application/json");
    }

    // Besides status and type, JSON bodies must parse, JPEG bodies must decode, /pic/64x48/
    // pictures must have that size, and the service's log holds exactly this one request.
    void servicesAnswerOnTheirPorts()
    {
        QFETCH(Portal::Service, service);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);

        const Answer answer = get(*network, portal->baseUrl(service) + path);
        QVERIFY(answer.finished);
        QCOMPARE(answer.status, status);
        // startsWith lets a suffix such as "; charset=utf-8" pass.
        QVERIFY2(answer.contentType.startsWith(contentType), answer.contentType);
        if (contentType == "application/json")
            QVERIFY(!QJsonDocument::fromJson(answer.body).isNull());
        if (contentType == "image/jpeg") {
            const QImage image = QImage::fromData(answer.body);
            QVERIFY(!image.isNull());
            if (path.startsWith("/pic/64x48/"))
                QCOMPARE(image.size(), QSize(64, 48));
        }
        QCOMPARE(portal->requests(service).size(), 1);
    }

    // Follows the first channel's URL from the channel list and pages through it in steps of 10
    // until a page comes back short.
    void newsListPagesByStartAndItemsResolve()
    {
        const QJsonObject channels =
            get(*network, portal->baseUrl(Portal::Service::Cache) + "/app/?class=indextitle")
                .json()
                .toObject();
        // A missing key makes the chained lookups undefined, which gives an empty string; the
        // check below then fails and prints the value.
        const QString headline = channels["data"]["list"][0]["value"].toString();
        QVERIFY2(headline.startsWith(portal->baseUrl(Portal::Service::Api) + "/app/?"), qPrintable(headline));

        QStringList seen;
        QList<int> sizes;
        // Stops at the first page with fewer than 10 rows; with 23 items the sizes would be 10,
        // 10, 3.
        for (int start = 0;; start += 10) {
            const QJsonObject data =
                get(*network,
                    headline + "&id=&t=1718000000&appver=2.1&appid=9&start=" + QString::number(start))
                    .json()["data"]
                    .toObject();
            QCOMPARE(data["indexpic"].toArray().isEmpty(), start > 0); // the banner comes with the first page
            const QJsonArray list = data["list"].toArray();
            sizes.append(int(list.size()));
            for (const QJsonValue &row : list)
                seen.append(row["aid"].toString());
            if (list.size() < 10)
                break;
        }
        // Needs at least three pages, the last one nonempty and short, so the item count must not
        // be a multiple of 10.
        QVERIFY2(sizes.size() >= 3 && sizes.last() > 0 && sizes.last() < 10,
                 qPrintable(QString::number(sizes.size())));
        // Stays equal only if no aid repeats across pages.
        QCOMPARE(QSet<QString>(seen.begin(), seen.end()).size(), seen.size());

        // Every listed item answers "?aid=" with itself as element 0; an unknown id answers [].
        for (const QString &aid : {seen.first(), seen.last()}) {
            const QJsonArray item =
                get(*network, portal->baseUrl(Portal::Service::Api) + "/app/?aid=" + aid + "&appid=9")
                    .json()
                    .toArray();
            QCOMPARE(item.size(), 1);
            QCOMPARE(item[0]["aid"].toString(), aid);
            for (const char *key : {"click", "description", "html5", "litpic", "murl", "pubdate", "timestamp",
                                    "title", "type", "url", "writer"})
                QVERIFY2(item[0].toObject().contains(key), key);
        }
        // Looks up an unknown aid, which must answer an empty array.
        QCOMPARE(
            get(*network, portal->baseUrl(Portal::Service::Api) + "/app/?aid=424242").json().toArray().size(),
            0);
    }

    // Each row gives a Failure and what the client then sees: status, content-type prefix, whether
    // the body parses as an object, and whether the connection was cut.
    void failureSwitches_data()
    {
        QTest::addColumn<Portal::Failure>("failure");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<bool>("connectionDropped");

        QTest::newRow("500") << Portal::Failure::serverError() << 500 << QByteArray("text/html") << false
                             << false;
        QTest::newRow("wrong type") << Portal::Failure::wrongContentType() << 200
                                    << QByteArray("text/javascript") << true << false;
        QTest::newRow("broken body") << Portal::Failure::brokenBody() << 200 << QByteArray("application/json")
                                     << false << false;
        // A dropped connection leaves no status and no content type.
        QTest::newRow("dropped") << Portal::Failure::dropConnection() << 0 << QByteArray() << false << true;
        QTest::newRow("delayed") << Portal::Failure::delay(300) << 200 << QByteArray("application/json")
                                 << true << false;
        // Serves a corpus file with the given type; null.json holds "null", which is not an
        // object, so it does not parse.
        QTest::newRow("corpus file") << Portal::Failure::file(Portal::dataPath("malformed/null.json"),
                                                              "text/plain")
                                     << 200 << QByteArray("text/plain") << false << false;
    }

    // The failure is keyed by the path and query of the channel list; the wallpaper query on the
    // same path stays normal, which shows the query is part of the key.
    void failureSwitches()
    {
        QFETCH(Portal::Failure, failure);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, parses);
        QFETCH(bool, connectionDropped);

        const QString cache = portal->baseUrl(Portal::Service::Cache);
        portal->setFailure("/app/?class=indextitle", failure);

        QNetworkReply *reply = network->get(QNetworkRequest(QUrl(cache + "/app/?class=indextitle&appid=9")));
        // For a delay, the request shows up in the log while the reply is still unfinished, so the
        // answer is held back after the request arrives.
        if (failure.kind == Portal::FailureKind::Delay) {
            // Nothing is answered before the delay has passed.
            QTRY_COMPARE(portal->requests().size(), 1);
            QVERIFY(!reply->isFinished());
        }
        const Answer answer = collect(reply);
        QVERIFY(answer.finished);
        QCOMPARE(answer.status, status);
        // The reply reports an error exactly when the status is not 200.
        QCOMPARE(answer.error != QNetworkReply::NoError, status != 200);
        if (connectionDropped)
            QCOMPARE(answer.error, QNetworkReply::RemoteHostClosedError);
        QVERIFY2(answer.contentType.startsWith(contentType), answer.contentType);
        const QJsonDocument document = QJsonDocument::fromJson(answer.body);
        QCOMPARE(document.isObject(), parses);
        // Of these rows, only the corpus-file row produces the body "null".
        if (failure.kind == Portal::FailureKind::Custom)
            QCOMPARE(answer.body, QByteArray("null"));

        // Other requests of the same path are not touched, and clearing restores the service.
        const Answer other = get(*network, cache + "/app/?class=wallpaper&appid=9");
        QCOMPARE(other.status, 200);
        QVERIFY(other.json()["data"].isObject());
        // Removes every switch at once, unlike clearFailure, which removes one key.
        portal->clearFailures();
        const Answer restored = get(*network, cache + "/app/?class=indextitle&appid=9");
        QCOMPARE(restored.status, 200);
        QVERIFY(restored.json()["data"]["list"].isArray());
    }

    // Sets a 60-second delay, then destroys the portal while the answer is pending; the reply must
    // end with an error well before collect's ten-second limit.
    void stoppingClosesConnectionsWithPendingAnswers()
    {
        portal->setFailure("/app/", Portal::Failure::delay(60000));
        QNetworkReply *reply =
            network->get(QNetworkRequest(QUrl(portal->baseUrl(Portal::Service::Api) + "/app/?aid=1001")));
        QTRY_COMPARE(portal->requests().size(), 1);
        portal.reset();
        const Answer answer = collect(reply);
        QVERIFY(answer.finished);
        QVERIFY(answer.error != QNetworkReply::NoError);
    }

    void failureSwitchNamesOneServiceByUrl()
    {
        const QString cache = portal->baseUrl(Portal::Service::Cache);
        const QString api = portal->baseUrl(Portal::Service::Api);
        // Keyed by the full Cache URL, so the same path on Api is not affected.
        portal->setFailure(cache + "/app/", Portal::Failure::serverError());
        // The trailing "*" covers every endpoint below comment2/api, count.ashx included.
        portal->setFailure(portal->baseUrl(Portal::Service::Comment) + "/comment2/api/*",
                           Portal::Failure::custom("{\"count\":\"七\"}"));

        QCOMPARE(get(*network, cache + "/app/?class=indextitle").status, 500);
        QCOMPARE(get(*network, api + "/app/?class=list&typeid=2").status, 200);
        const Answer count =
            get(*network, portal->baseUrl(Portal::Service::Comment) + "/comment2/api/count.ashx?aid=1");
        // The custom body replaces the whole answer, so count comes back as a string.
        QCOMPARE(count.json()["count"].toString(), QStringLiteral("七"));

        // Clearing the same key brings back the normal answer.
        portal->clearFailure(cache + "/app/");
        QCOMPARE(get(*network, cache + "/app/?class=indextitle").status, 200);
    }

    // Posts a reply to the oldest listed comment on item 1003, checks that it heads the newest
    // list with its parent chain and zero likes, then likes it and finds it in the hot list.
    void postedCommentsAndLikesShowUp()
    {
        const QString comments = portal->baseUrl(Portal::Service::Comment) + "/comment2/api/";
        const QString newest =
            comments + "newdata.ashx?format=json&param2=1003&page=1&perpage=10&param1=news&appid=9";
        // The comment count before posting; the accepted post must raise it by exactly one.
        const int before = get(*network, comments + "count.ashx?aid=1003").json()["count"].toInt();
        const QJsonObject oldest = get(*network, newest).json()["items"].toArray().last().toObject();

        // A post without all of its fields is refused and adds nothing.
        auto incomplete = commentFields("少了标题");
        // Without "title" the post is refused with 400.
        incomplete.removeIf([](const auto &field) { return field.first == "title"; });
        const Answer refused = post(*network, comments + "commentadd.ashx", incomplete);
        QCOMPARE(refused.status, 400);
        QCOMPARE(refused.json()[0]["status"].toBool(), false);

        const Answer accepted =
            post(*network, comments + "commentadd.ashx",
                 commentFields("回复楼主:说得对 & 100% 同意 +1", QString::number(oldest["id"].toInteger())));
        QCOMPARE(accepted.status, 200);
        QCOMPARE(accepted.json()[0]["status"].toBool(), true);
        QCOMPARE(get(*network, comments + "count.ashx?aid=1003").json()["count"].toInt(), before + 1);

        // The newest list puts the comment just posted first.
        const QJsonObject mine = get(*network, newest).json()["items"][0].toObject();
        QCOMPARE(mine["body"].toString(), QStringLiteral("回复楼主:说得对 & 100% 同意 +1"));
        QCOMPARE(mine["author"].toString(), QStringLiteral("峡谷之巅"));
        // ext4 ends with the parent comment, and ext2 holds the like count as a string.
        QCOMPARE(mine["ext4"].toArray().last()["id"].toInteger(), oldest["id"].toInteger());
        QCOMPARE(mine["ext2"].toString(), QStringLiteral("0"));

        // A like counts on the comment and brings it into the hot list.
        QCOMPARE(post(*network, comments + "vote.ashx",
                      {{"cid", QString::number(mine["id"].toInteger())}, {"vid", "1"}, {"type", "json"}})
                     .status,
                 200);
        QCOMPARE(get(*network, newest).json()["items"][0]["ext2"].toString(), QStringLiteral("1"));
        // param4=1 with sort=support asks for the hot list.
        const QJsonArray hot = get(*network, newest + "&param4=1&sort=support").json()["items"].toArray();
        bool inHot = false;
        for (const QJsonValue &comment : hot)
            inHot = inHot || comment["id"].toInteger() == mine["id"].toInteger();
        QVERIFY(inHot);
    }

    // Threads are kept per item and domain; the count adds them up; a refused word keeps a post out.
    void commentThreadsByDomainAndRefusal()
    {
        // Item 3001 has comments in the "cos" domain and none in "news"; the count covers all of
        // its domains.
        const QString comments = portal->baseUrl(Portal::Service::Comment) + "/comment2/api/";
        const auto newest = [&](const QString &domain) {
            return get(*network,
                       comments + "newdata.ashx?format=json&param2=3001&page=1&perpage=10&param1=" + domain)
                .json()["items"]
                .toArray();
        };
        const int cos = int(newest("cos").size());
        QVERIFY(cos > 0);
        QVERIFY(newest("news").isEmpty());
        const int before = get(*network, comments + "count.ashx?aid=3001").json()["count"].toInt();
        QCOMPARE(before, cos);

        // This content holds a refused word; the answer is still 200 but with status false, unlike
        // a missing field, which gives 400.
        auto fields = commentFields("违禁词也想发");
        for (auto &field : fields) {
            if (field.first == "newsid")
                field.second = "3001";
        }
        const Answer refused = post(*network, comments + "commentadd.ashx", fields);
        QCOMPARE(refused.status, 200);
        QCOMPARE(refused.json()[0]["status"].toBool(), false);
        QCOMPARE(get(*network, comments + "count.ashx?aid=3001").json()["count"].toInt(), before);

        // Index 2 is content in commentFields; the domain stays "news", so the post lands in that
        // thread only, while the count still goes up.
        fields[2].second = QStringLiteral("新闻频道也能评论");
        QCOMPARE(post(*network, comments + "commentadd.ashx", fields).json()[0]["status"].toBool(), true);
        QCOMPARE(newest("news").size(), 1);
        QCOMPARE(int(newest("cos").size()), cos);
        QCOMPARE(get(*network, comments + "count.ashx?aid=3001").json()["count"].toInt(), before + 1);
    }

    // Checks that the request log stores method, path, headers, decoded query and form values, and
    // the raw body.
    void requestLogRecordsWhatWasSent()
    {
        const QString points = portal->baseUrl(Portal::Service::Points);
        // "+" arrives encoded as %2B and stays a plus; a bare "+" is a space, as a form decoder reads it.
        const Answer balance =
            get(*network, points +
                              "/data.ashx?class=point&userid=345&channel=%E8%8B%B1%E9%9B%84%E8%81%94%E7%9B%9F"
                              "&note=a%2Bb+c&appid=1&appid=9");
        QCOMPARE(balance.json()["code"].toInt(), 1);
        // points() reads the same balance the service reports.
        QCOMPARE(balance.json()["point"].toInt(), portal->points("345"));
        post(*network, portal->baseUrl(Portal::Service::Comment) + "/comment2/api/commentadd.ashx",
             commentFields("中文 & 符号=+"));

        // Both services log into one list, in arrival order.
        QCOMPARE(portal->requests().size(), 2);
        const Portal::Request &asked = portal->requests().at(0);
        QCOMPARE(asked.service, Portal::Service::Points);
        QCOMPARE(asked.method, QByteArray("GET"));
        QCOMPARE(asked.path, QStringLiteral("/data.ashx"));
        // The header was sent as "APPID"; the lookup finds it in lower case too.
        QCOMPARE(asked.header("appid"), QByteArray("9"));
        QCOMPARE(asked.queryValue("channel"), QStringLiteral("英雄联盟"));
        QCOMPARE(asked.queryValue("note"), QStringLiteral("a+b c"));
        // queryValues keeps every repeated value in order.
        QCOMPARE(asked.queryValues("appid"), (QStringList{"1", "9"}));
        QVERIFY(asked.form.isEmpty());

        const Portal::Request sent = portal->requests(Portal::Service::Comment).at(0);
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.header("APPID"), QByteArray("9"));
        QCOMPARE(sent.formValue("content"), QStringLiteral("中文 & 符号=+"));
        // Twelve form entries, one per field from commentFields.
        QCOMPARE(sent.form.size(), 12);
        // body keeps the raw, still-encoded bytes.
        QVERIFY(sent.body.contains("content=%E4%B8%AD"));

        portal->clearRequests();
        QVERIFY(portal->requests().isEmpty());
    }

    // Starts the user at 100; the first check-in gives code 1 and 5 points, a second one on the
    // same day gives code 0, and the balance ends at 105; an empty userid also gives code 0.
    void checkInRewardsOncePerDay()
    {
        const QString points = portal->baseUrl(Portal::Service::Points) + "/data.ashx?class=";
        portal->setPoints("345", 100);
        const QJsonObject first = get(*network, points + "jifen&type=qiandao&userid=345").json().toObject();
        QCOMPARE(first["code"].toInt(), 1);
        QCOMPARE(first["data"]["point"].toInt(), 5);
        QCOMPARE(get(*network, points + "jifen&type=qiandao&userid=345").json()["code"].toInt(), 0);
        QCOMPARE(get(*network, points + "point&userid=345&channel=x").json()["point"].toInt(), 105);
        QCOMPARE(get(*network, points + "jifen&type=qiandao&userid=").json()["code"].toInt(), 0);
    }

    // Signs in with the sample account and checks the user data, an avatar URL on the Avatar
    // service, and a fresh token each time.
    void signInWithTheSampleAccount()
    {
        const QString url = portal->baseUrl(Portal::Service::User) + "/api/action.ashx";
        QList<QPair<QString, QString>> fields{{"t", "login"},
                                              {"userName", "lolfan"},
                                              {"password", "demo1234"},
                                              {"loginmode", "username"},
                                              {"platform", "mobile"}};
        const QJsonObject first = post(*network, url, fields).json().toObject();
        // toInt(-1) makes a missing code read -1, not a false 0.
        QCOMPARE(first["code"].toInt(-1), 0);
        QCOMPARE(first["msg"].toString(), QString("登录成功"));
        QCOMPARE(first["data"]["userid"].toInt(), 10086);
        QCOMPARE(first["data"]["username"].toString(), QString("lolfan"));
        QVERIFY(first["data"]["litpic"].toString().startsWith(portal->baseUrl(Portal::Service::Avatar)));
        const QString token = first["data"]["token"].toString();
        QVERIFY(!token.isEmpty());
        // Each sign-in hands out a new token.
        QVERIFY(post(*network, url, fields).json()["data"]["token"].toString() != token);

        // Index 2 is the password.
        fields[2].second = "wrong";
        const QJsonObject refused = post(*network, url, fields).json().toObject();
        QCOMPARE(refused["code"].toInt(), 1);
        QCOMPARE(refused["msg"].toString(), QString("用户名或密码错误"));
        // Drops loginmode; a missing field is also refused with code 1.
        fields.removeAt(3);
        QCOMPARE(post(*network, url, fields).json()["code"].toInt(), 1);
    }

    // Checks that each file in the malformed corpus has the defect its name gives.
    void malformedCorpusIsWhatItsNamesSay()
    {
        const auto read = [](const QString &name) {
            QFile file(Portal::dataPath("malformed/" + name));
            // An unreadable file reads as "<missing>", so the empty.json check fails on a missing
            // file instead of matching an empty one.
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
        };
        QJsonParseError error;
        QCOMPARE(read("empty.json"), QByteArray());
        QVERIFY(QJsonDocument::fromJson(read("truncated.json"), &error).isNull());
        QVERIFY(QJsonDocument::fromJson(read("deep-nesting.json"), &error).isNull());
        // The file holds 100000 opening brackets, and the parse above must fail on it.
        QCOMPARE(read("deep-nesting.json").count('['), 100000);
        QCOMPARE(read("null.json"), QByteArray("null"));
        QCOMPARE(QJsonDocument::fromJson(read("empty-array.json")).array().size(), 0);
        QVERIFY(QJsonDocument::fromJson(read("wrong-type-list-string.json"))["data"]["list"].isString());
        QVERIFY(read("huge-numbers.json").contains("1e999"));
        // The decoder keeps its error state after decoding, so hasError reports whether the file's
        // bytes are invalid UTF-8.
        auto decoder = QStringDecoder(QStringDecoder::Utf8);
        [[maybe_unused]] const QString text = decoder(read("invalid-utf8.json"));
        QVERIFY(decoder.hasError());
    }

private:
    std::unique_ptr<Portal> portal;
    std::unique_ptr<QNetworkAccessManager> network;
};

// Runs the tests under a QCoreApplication, whose event loop the replies and signal spies need.
QTEST_GUILESS_MAIN(TestPortal)
#include "tst_portal.moc"
