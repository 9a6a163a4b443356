// The points service's requests against the stand-in portal: the exchange "sign" as the portal
// decrypts it, the refused exchange fields and keys, which kinds fall back to the offline copy and
// which are never stored, and the envelope reads.
#include "Common/APICache.h"
#include "Common/PointsClient.h"
#include "PointsService.h"
#include "PortalFixture.h"
#include "TestDataFolder.h"
#include "Wait.h"

#include "Foundation/Settings.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <optional>

namespace {

// A fixed exchange key of 32 ASCII characters, so 32 bytes in UTF-8; init installs it both at the
// portal and in Settings, so a sign made without an explicit key decrypts at the portal.
const QString kKey = QStringLiteral("0123456789abcdefghijklmnopqrstuv");

// Filled by one of the two callbacks passed in run: done is set either way, and failed tells the
// failure callback from the success one, which leaves answer empty.
struct Outcome
{
    bool done = false;
    bool failed = false;
    QJsonValue answer;
};

// One sign case, shared by the sign test and the Base64 test; name becomes the QTest row name, and
// item and uid end up as the id and userid fields of the plain text.
struct Fields
{
    QString name;
    QString server;
    QString account;
    QString password;
    qint64 item;
    QString uid;
};

// Both the sign data function and base64OfTheTableUsesEverySpecialCharacter read these rows, so
// changing one row can also change whether "+", "/" and "=" still appear in the joined sign texts.
QList<Fields> signRows()
{
    return {
        {"QB: three empty fields", "", "", "", 2, "345"},
        {"game fields", "艾欧尼亚 电信一", "player 01", "p@ss word!", 6, "10086"},
        {"plus, slash and padding in Base64", "?>?~", "~~~~?", "ÿþ", 7, "7"},
        {"long password", "s", "a", QString(200, QChar('x')), 8, "42"},
    };
}

using Sender = std::function<HTTPTask *(PointsClient::Success, PointsClient::Failure)>;

// Hands the request a success and a failure callback that both write into the local outcome, then
// spins until one has fired; the HTTPTask pointer the sender returns is not used.
Outcome run(const Sender &send)
{
    Outcome outcome;
    send(
        [&outcome](HTTPTask *, const QJsonValue &answer) {
            outcome = {true, false, answer};
        },
        [&outcome](HTTPTask *, const HTTPError &) {
            outcome = {true, true, {}};
        });
    // When waitFor returns false there is only a warning, and the outcome comes back with done
    // still false and failed still false.
    if (!waitFor([&] { return outcome.done; }))
        qWarning("no answer");
    return outcome;
}

} // namespace

// Sender and std::optional<qint64> must be known to the meta-type system before QTest columns and
// QFETCH can carry them.
Q_DECLARE_METATYPE(Sender)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestPointsClient : public QObject
{
    Q_OBJECT

    std::optional<TestDataFolder> folder;
    // Held in optionals so init can build a new portal and data folder for every test function and
    // cleanup can destroy them.
    std::optional<PortalFixture> portal;

private slots:
    // The portal must be running before any request; the same key goes to the portal and to
    // Settings, or every sign would be refused.
    void init()
    {
        folder.emplace();
        portal.emplace();
        QVERIFY(portal->isRunning());
        portal->portal().setExchangeKey(kKey.toUtf8());
        Settings::setExchangeKey(kKey);
    }

    // Clears the Settings key first so the next test does not inherit it, then stops the portal
    // before removing its data folder.
    void cleanup()
    {
        Settings::setExchangeKey(QString());
        portal.reset();
        folder.reset();
    }

    // One column per sign field; the row name comes from Fields::name.
    void signDecryptsAtThePortal_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<qint64>("item");
        QTest::addColumn<QString>("uid");
        for (const Fields &row : signRows())
            QTest::newRow(qPrintable(row.name))
                << row.server << row.account << row.password << row.item << row.uid;
    }

    // Builds the sign locally, checks that it is stable, sends it as an exchange and checks what
    // the portal received and decrypted.
    void signDecryptsAtThePortal()
    {
        QFETCH(QString, server);
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(qint64, item);
        QFETCH(QString, uid);
        const PointsClient::Sign sign = PointsClient::exchangeSign(server, account, password, item, uid);
        QVERIFY(sign.isValid());
        // The plain text the portal should recover: the fields joined with "&" and "=" and a fixed
        // channel, so the first row gives
        // "server=&account=&password=&id=2&userid=345&channel=英雄联盟".
        const QString expected =
            QStringLiteral("server=%1&account=%2&password=%3&id=%4&userid=%5&channel=英雄联盟")
                .arg(server, account, password, QString::number(item), uid);
        // The same fields always give the same sign.
        QCOMPARE(PointsClient::exchangeSign(server, account, password, item, uid).text, sign.text);

        // Gives the uid enough points that the exchange succeeds and a deduction can be seen.
        portal->portal().setPoints(uid, 5000);
        const Outcome outcome = run([&](auto success, auto failure) {
            return PointsClient::exchange(sign.text, std::move(success), std::move(failure));
        });
        QVERIFY(!outcome.failed);
        QCOMPARE(PointsClient::code(outcome.answer), 1);
        // Exactly one points request must reach the portal for this one exchange.
        const QList<Portal::Request> orders = portal->portal().requests(Portal::Service::Points);
        QCOMPARE(orders.size(), 1);
        // As received: the query decoded, the sign whole (a "+" not read as a space).
        QCOMPARE(orders.first().queryValue("sign"), sign.text);
        QCOMPARE(orders.first().queryValue("class"), QString("add"));
        QCOMPARE(orders.first().header("APPID"), Settings::appId().toUtf8());
        QCOMPARE(PointsService::decryptExchangeSign(orders.first().queryValue("sign"), kKey.toUtf8()),
                 expected);
        // Only checks that the balance dropped, not by how much.
        QVERIFY(portal->portal().points(uid) < 5000);
    }

    // Depends on what the cipher outputs for the rows of signRows, not on a separately chosen
    // input.
    void base64OfTheTableUsesEverySpecialCharacter()
    {
        // The rows above reach "+", "/" and "=" in the Base64 text.
        QString all;
        for (const Fields &row : signRows())
            all += PointsClient::exchangeSign(row.server, row.account, row.password, row.item, row.uid).text;
        QVERIFY(all.contains('+'));
        QVERIFY(all.contains('/'));
        QVERIFY(all.contains('='));
    }

    void exchangeRefusals_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("error");
        // The enum values are stored as ints so the data column can hold them.
        const int bad = int(PointsClient::SignError::BadField);
        const int noKey = int(PointsClient::SignError::NoKey);
        // "&" or "=" in any field would split the joined plain text into other fields, so each of
        // these is refused as BadField before anything is encrypted.
        QTest::newRow("& in the password") << "s"
                                           << "a"
                                           << "x&id=1" << kKey << bad;
        QTest::newRow("= in the account") << "s"
                                          << "a=b"
                                          << "p" << kKey << bad;
        QTest::newRow("& in the server") << "s&"
                                         << "a"
                                         << "p" << kKey << bad;
        // The key rows show that a missing key and any key other than exactly 32 bytes give NoKey.
        QTest::newRow("no key") << "s"
                                << "a"
                                << "p"
                                << "" << noKey;
        QTest::newRow("short key") << "s"
                                   << "a"
                                   << "p" << kKey.left(31) << noKey;
        QTest::newRow("long key") << "s"
                                  << "a"
                                  << "p" << kKey + "w" << noKey;
        // U+4E2D takes 3 bytes in UTF-8, so these 32 characters are 96 bytes; the refusal shows
        // the length is counted in bytes, not characters.
        QTest::newRow("32 characters, more bytes") << "s"
                                                   << "a"
                                                   << "p" << QString(32, QChar(0x4E2D)) << noKey;
    }

    void exchangeRefusals()
    {
        QFETCH(QString, server);
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, key);
        QFETCH(int, error);
        // Item 3 and uid "345" are fixed, and the key is passed explicitly instead of the one
        // installed in init.
        const PointsClient::Sign sign = PointsClient::exchangeSign(server, account, password, 3, "345", key);
        QVERIFY(!sign.isValid());
        // A refused sign carries its error and no text.
        QCOMPARE(int(*sign.error), error);
        QVERIFY(sign.text.isEmpty());
    }

    // The uid starts with 100 points, which is too few for item 2; later 1000 points pay for item
    // 1 and leave 500.
    void portalRefusesBadSignsAndTooFewPoints()
    {
        portal->portal().setPoints("345", 100);
        const auto order = [&](const QString &sign) {
            return run([&](auto success, auto failure) {
                return PointsClient::exchange(sign, std::move(success), std::move(failure));
            });
        };
        // Too few points: nothing deducted.
        Outcome outcome = order(PointsClient::exchangeSign("", "", "", 2, "345").text);
        QCOMPARE(PointsClient::code(outcome.answer), 0);
        QCOMPARE(outcome.answer.toObject().value("msg").toString(), QString("积分不足"));
        QCOMPARE(portal->portal().points("345"), 100);
        // Another key's sign.
        outcome = order(PointsClient::exchangeSign("", "", "", 1, "345", QString(32, QChar('k'))).text);
        QCOMPARE(outcome.answer.toObject().value("msg").toString(), QString("签名无效"));
        // Enough points: deducted once, the order listed first.
        portal->portal().setPoints("345", 1000);
        outcome = order(PointsClient::exchangeSign("", "", "", 1, "345").text);
        QCOMPARE(PointsClient::code(outcome.answer), 1);
        QCOMPARE(portal->portal().points("345"), 500);
        // Page 0 of the order history; the order just placed is expected first, with State 1.
        const Outcome history = run([&](auto success, auto failure) {
            return PointsClient::orderHistory(0, "345", std::move(success), std::move(failure));
        });
        const QJsonArray list = history.answer.toObject().value("data").toObject().value("list").toArray();
        QCOMPARE(list.first().toObject().value("AD_Name").toString(), QString("5"));
        QCOMPARE(list.first().toObject().value("State").toInt(), 1);
    }

    // Each row is a request, the exact path at which the portal will fail it, and whether a cached
    // copy of the earlier answer should stand in; the reads fall back, while offer walls,
    // check-in, share and exchange do not.
    void offlineFallbackByKind_data()
    {
        QTest::addColumn<Sender>("send");
        QTest::addColumn<QString>("failurePath");
        QTest::addColumn<bool>("fallsBack");
        // Builds the path and query the portal's failure rule is matched against.
        const auto path = [](const char *query) { return QStringLiteral("/data.ashx?%1").arg(query); };
        QTest::newRow("balance") << Sender([](auto s, auto f) { return PointsClient::balance("345", s, f); })
                                 << path("class=point") << true;
        QTest::newRow("shop") << Sender([](auto s, auto f) {
            return PointsClient::shopList(std::nullopt, s, f);
        }) << path("class=shop")
                              << true;
        QTest::newRow("shop, more") << Sender([](auto s, auto f) { return PointsClient::shopList(10, s, f); })
                                    << path("class=shop") << true;
        QTest::newRow("tasks") << Sender([](auto s, auto f) {
            return PointsClient::taskHistory(0, "345", s, f);
        }) << path("class=task")
                               << true;
        QTest::newRow("orders") << Sender([](auto s, auto f) {
            return PointsClient::orderHistory(1, "345", s, f);
        }) << path("class=order")
                                << true;
        QTest::newRow("offer walls") << Sender([](auto s, auto f) {
            return PointsClient::initialize("345", s, f);
        }) << path("class=initialize")
                                     << false;
        QTest::newRow("check-in") << Sender([](auto s, auto f) {
            return PointsClient::checkInReward("345", s, f);
        }) << path("class=jifen&type=qiandao")
                                  << false;
        QTest::newRow("share") << Sender(
                                      [](auto s, auto f) { return PointsClient::shareReward("345", s, f); })
                               << path("class=jifen&type=fenxiang") << false;
        QTest::newRow("exchange") << Sender([](auto s, auto f) {
            return PointsClient::exchange(PointsClient::exchangeSign("", "", "", 1, "345").text, s, f);
        }) << path("class=add") << false;
    }

    void offlineFallbackByKind()
    {
        QFETCH(Sender, send);
        QFETCH(QString, failurePath);
        QFETCH(bool, fallsBack);
        // Enough points that the exchange row also succeeds on its first call.
        portal->portal().setPoints("345", 5000);
        // The first call must succeed so that a kind that falls back has something cached to
        // return.
        const Outcome first = run(send);
        QVERIFY(!first.failed);
        QVERIFY(first.answer.isObject());
        // The server error applies only to this path, so the second call can only fail or be
        // served from the cache.
        portal->portal().setFailure(failurePath, Portal::Failure::serverError());
        const Outcome second = run(send);
        // A kind that falls back must not report failure; any other kind must.
        QCOMPARE(second.failed, !fallsBack);
        if (fallsBack)
            QCOMPARE(second.answer, first.answer);
        // One-time results leave nothing in any cache file of the data folder.
        if (!fallsBack) {
            APICache::waitForWrites(); // the offline cache's writer is idle: its files stay as they are
            // The query text of each one-time kind; any cache file holding one would mean its
            // answer was stored.
            for (const char *query : {"type=qiandao", "type=fenxiang", "class=add", "class=initialize"})
                QCOMPARE(TestDataFolder::filesHolding(folder->path(), query), QStringList());
        }
    }

    // Code accepts a number or a numeric string and is 0 when missing; balance is the top-level
    // "point" and empty when it is missing, null, a word or an object; reward is data.point, 0
    // when negative or when data is a list.
    void envelope_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("code");
        QTest::addColumn<std::optional<qint64>>("balance");
        QTest::addColumn<qint64>("reward");
        QTest::newRow("numbers") << QByteArray(R"({"code":1,"point":250})") << 1 << std::optional<qint64>(250)
                                 << qint64(0);
        QTest::newRow("texts") << QByteArray(R"({"code":"1","point":"250"})") << 1
                               << std::optional<qint64>(250) << qint64(0);
        QTest::newRow("no code") << QByteArray(R"({"point":250})") << 0 << std::optional<qint64>(250)
                                 << qint64(0);
        QTest::newRow("code 1 without point")
            << QByteArray(R"({"code":1})") << 1 << std::optional<qint64>() << qint64(0);
        QTest::newRow("point null") << QByteArray(R"({"code":1,"point":null})") << 1
                                    << std::optional<qint64>() << qint64(0);
        QTest::newRow("point a word")
            << QByteArray(R"({"code":1,"point":"abc"})") << 1 << std::optional<qint64>() << qint64(0);
        QTest::newRow("point an object")
            << QByteArray(R"({"code":1,"point":{}})") << 1 << std::optional<qint64>() << qint64(0);
        QTest::newRow("reward") << QByteArray(R"({"code":1,"data":{"point":5}})") << 1
                                << std::optional<qint64>() << qint64(5);
        QTest::newRow("negative reward")
            << QByteArray(R"({"code":1,"data":{"point":-5}})") << 1 << std::optional<qint64>() << qint64(0);
        QTest::newRow("data a list") << QByteArray(R"({"code":1,"data":[]})") << 1 << std::optional<qint64>()
                                     << qint64(0);
        QTest::newRow("an array") << QByteArray("[1]") << 0 << std::optional<qint64>() << qint64(0);
    }

    void envelope()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, code);
        QFETCH(std::optional<qint64>, balance);
        QFETCH(qint64, reward);
        // "[1]" parses to an array, which is wrapped as such below, so the readers also meet a
        // non-object answer.
        const QJsonDocument document = QJsonDocument::fromJson(json);
        const QJsonValue answer =
            document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        QCOMPARE(PointsClient::code(answer), code);
        QCOMPARE(PointsClient::balanceOf(answer), balance);
        QCOMPARE(PointsClient::rewardOf(answer), reward);
    }
};

QTEST_MAIN(TestPointsClient)
#include "tst_points_client.moc"
