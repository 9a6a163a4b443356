// The offer walls' set-up values: the WAPS signature as known answers, the user tag and the rewards
// by the point scale, and which set-up answers are taken (and what stays when one is not).
#include "Account/AdManager.h"
#include "Account/MoPanCell.h"
#include "Account/TaskView.h"
#include "Account/WAPSCell.h"

#include "Foundation/Json.h"

#include <QTest>

namespace {

// Builds one request's worth of WAPS fields; both signature rows start from it, so their expected
// signed texts list exactly these twelve keys.
QVariantMap wapsParameters()
{
    // The empty idfa and the numeric f and isSearch show that empty and non-text values still
    // enter the signed text, as "idfa=", "f=1" and "isSearch=0".
    return {{"app_id", "0123456789abcdef0123456789abcdef"},
            {"device_type", "Desktop"},
            {"os_version", "6.5"},
            {"net", "wifi"},
            {"mac", "020000000000"},
            {"device_name", "x86_64"},
            {"idfa", ""},
            {"openudid", "6f1c2a"},
            {"uid", "10086,10.00"},
            {"client_ip", "127.0.0.1"},
            {"f", 1},
            {"isSearch", 0}};
}

} // namespace

class TestAdManager : public QObject
{
    Q_OBJECT

private slots:
    // Assigns a default-built AdManager over the shared one before each test function, so a scale,
    // channel list or address applied by one row does not carry into the next.
    void init() { *AdManager::sharedInstance() = AdManager(); }

    void wapsSignature_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        // The expected text puts the keys in ascending order, joins each key to its value with "="
        // and the pairs with "&", and leaves the values as they are.
        QTest::newRow("the request's fields")
            << wapsParameters()
            << "app_id=0123456789abcdef0123456789abcdef&client_ip=127.0.0.1&device_name=x86_64&device_type="
               "Desktop&f=1&idfa=&isSearch=0&mac=020000000000&net=wifi&openudid=6f1c2a&os_version=6.5&uid="
               "10086,10.00"
            << "B24307097B53F3E94E3957B968E42370";
        // Copies the shared fields and replaces two, so this row differs from the first only in
        // characters that URL encoding would change.
        QVariantMap special = wapsParameters();
        special.insert("device_name", "玩家&设备=1");
        special.insert("uid", "12,0.13");
        // "&" and "=" inside a value, and CJK text, go into the signed text unescaped.
        QTest::newRow("\"&\", \"=\" and CJK unescaped")
            << special
            << "app_id=0123456789abcdef0123456789abcdef&client_ip=127.0.0.1&device_name=玩家&设备=1&device_"
               "type="
               "Desktop&f=1&idfa=&isSearch=0&mac=020000000000&net=wifi&openudid=6f1c2a&os_version=6.5&uid="
               "12,0.13"
            << "9EE9DD675C5F59FBEC40C244606F42D3";
        // Keys compare by character code, so "B" (upper case) comes before "a" and "b"; the space
        // in "x y" stays a space.
        QTest::newRow("upper case sorts first")
            << QVariantMap{{"b", "2"}, {"B", "1"}, {"a", "x y"}} << "B=1&a=x y&b=2"
            << "93DB8EA7C536733CE1780E1C0DC4AEFC";
    }

    // Checks the signed text and the key separately, so a wrong key can be told apart from a wrong
    // text it was computed from.
    void wapsSignature()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(AdManager::wapsSignedText(parameters), text);
        QCOMPARE(AdManager::wapsSignature(parameters), key);
    }

    // The scale of the set-up is single precision: the user tag and the rewards round as it does. A
    // WAPS row multiplies the decimal "points" in double precision, a MoPan row and a task card
    // multiply whole units in single precision.
    void scaleRounding_data()
    {
        // The scale goes in as raw JSON, so a row can give it as a number, as quoted text or as
        // null.
        QTest::addColumn<QByteArray>("scale");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("wapsRow");
        QTest::addColumn<QString>("mopanRow");
        QTest::addColumn<QString>("card");
        QTest::newRow("10") << QByteArray("10") << "345,10.00"
                            << "奖励: 50积分"
                            << "奖励: 50积分"
                            << "50积分";
        // 0.5 is exact in single precision: 5 points times 0.5 is 2.5, which rounds to the even 2
        // in all three places.
        QTest::newRow("0.5, halves to even") << QByteArray("0.5") << "345,0.50"
                                             << "奖励: 2积分"
                                             << "奖励: 2积分"
                                             << "2积分";
        // The float nearest 0.045 lies just above it, so the tag's two decimals round up to 0.05;
        // the reward, about 5 × 0.045 = 0.225, rounds to 0.
        QTest::newRow("0.045 stored above") << QByteArray("0.045") << "345,0.05"
                                            << "奖励: 0积分"
                                            << "奖励: 0积分"
                                            << "0积分";
        // Given as text, 0.005 still becomes the float just below it, so the tag rounds down to
        // 0.00 where a value just above would give 0.01.
        QTest::newRow("0.005 stored below") << QByteArray("\"0.005\"") << "345,0.00"
                                            << "奖励: 0积分"
                                            << "奖励: 0积分"
                                            << "0积分";
        // 0.125 is exact, so the tag's halfway case goes to the even 0.12; the reward 5 × 0.125 =
        // 0.625 rounds to 1.
        QTest::newRow("0.125 halves to even") << QByteArray("0.125") << "345,0.12"
                                              << "奖励: 1积分"
                                              << "奖励: 1积分"
                                              << "1积分";
        // The float 0.7 is about 0.69999999; times 5 in double precision that stays just under 3.5
        // and rounds to 3, while in single precision the product rounds to exactly 3.5, which goes
        // to the even 4.
        QTest::newRow("0.7") << QByteArray("0.7") << "345,0.70"
                             << "奖励: 3积分"
                             << "奖励: 4积分"
                             << "4积分";
        // The float 0.1 is just above 0.1; times 5 in double precision it stays just above 0.5 and
        // rounds to 1, while in single precision the product is exactly 0.5, which goes to the
        // even 0.
        QTest::newRow("0.1") << QByteArray("0.1") << "345,0.10"
                             << "奖励: 1积分"
                             << "奖励: 0积分"
                             << "0积分";
        // A null scale counts as zero: the tag shows 0.00 and every reward is 0.
        QTest::newRow("none") << QByteArray("null") << "345,0.00"
                              << "奖励: 0积分"
                              << "奖励: 0积分"
                              << "0积分";
    }

    void scaleRounding()
    {
        QFETCH(QByteArray, scale);
        QFETCH(QString, tag);
        QFETCH(QString, wapsRow);
        QFETCH(QString, mopanRow);
        QFETCH(QString, card);
        AdManager *manager = AdManager::sharedInstance();
        // Wraps the row's scale in an answer with code 1 and a data object, so applySetUp has to
        // take it before the rounding is checked.
        QVERIFY(manager->applySetUp(Json::parse(R"({"code":1,"data":{"scale":)" + scale + "}}")));
        QCOMPARE(AdManager::userTag("345", manager->pointScale), tag);
        // The task gives the reward both as the number "points" and as the text "score", each 5,
        // so every reader multiplies 5 by the scale.
        const QVariantMap task{{"points", 5}, {"score", "5"}};
        QCOMPARE(OfferWallCell::rewardText(WAPSCell::reward(task, manager->pointScale)), wapsRow);
        QCOMPARE(OfferWallCell::rewardText(MoPanCell::reward(task, manager->pointScale)), mopanRow);
        // The card is bound as a WAPS task, yet the 0.7 and 0.1 rows expect the single-precision
        // result there, unlike the WAPS row.
        TaskView::sharedInstance()->bindData(task, TaskView::WAPS);
        QCOMPARE(TaskView::sharedInstance()->pointsLabel()->text(), card);
    }

    void setUpAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<float>("scale");
        QTest::addColumn<QStringList>("channels");
        QTest::addColumn<QString>("ip");
        // The channel list set before each row; rows that expect it back show which answers leave
        // the list alone.
        const QStringList before{"earlier"};
        // "channels" is one comma-separated text that becomes a list of names.
        QTest::newRow("both walls")
            << QByteArray(
                   R"({"code":1,"data":{"money":"1","scale":10,"channels":"万普,磨盘","ip":"10.0.0.2"}})")
            << true << 10.0f << QStringList{"万普", "磨盘"} << "10.0.0.2";
        // Both "code" and "scale" may be text, and a wall name outside the two known ones is kept
        // in the list as it is.
        QTest::newRow("scale as text, unknown wall")
            << QByteArray(R"({"code":"1","data":{"scale":"0.5","channels":"多盟","ip":"10.0.0.3"}})") << true
            << 0.5f << QStringList{"多盟"} << "10.0.0.3";
        // Taken, but the missing scale becomes 0, while the empty channels and empty ip keep the
        // earlier list and 1.1.1.1.
        QTest::newRow("no scale, empty channels and ip keep the earlier")
            << QByteArray(R"({"code":1,"data":{"channels":"","ip":""}})") << true << 0.0f << before
            << "1.1.1.1";
        // A channels value that is a JSON list is ignored, keeping the earlier list, while the
        // scale from the same answer still applies.
        QTest::newRow("channels not text")
            << QByteArray(R"({"code":1,"data":{"scale":2,"channels":["万普"]}})") << true << 2.0f << before
            << "1.1.1.1";
        // Answers that are not taken keep all three values, including the scale 7 set before the
        // call, even when they carry a scale of their own.
        QTest::newRow("code 0") << QByteArray(R"({"code":0,"data":{"scale":3,"channels":"万普"}})") << false
                                << 7.0f << before << "1.1.1.1";
        QTest::newRow("no data") << QByteArray(R"({"code":1})") << false << 7.0f << before << "1.1.1.1";
        QTest::newRow("data a list") << QByteArray(R"({"code":1,"data":[1,"a",{}]})") << false << 7.0f
                                     << before << "1.1.1.1";
        QTest::newRow("empty object") << QByteArray("{}") << false << 7.0f << before << "1.1.1.1";
        QTest::newRow("a list") << QByteArray("[]") << false << 7.0f << before << "1.1.1.1";
    }

    void setUpAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, taken);
        QFETCH(float, scale);
        QFETCH(QStringList, channels);
        QFETCH(QString, ip);
        AdManager *manager = AdManager::sharedInstance();
        // Puts every value into a known earlier state before the call, so each row shows which
        // values the answer replaced and which it left.
        manager->pointScale = 7;
        manager->channels = {"earlier"};
        manager->ipAddress = "1.1.1.1";
        QCOMPARE(manager->applySetUp(Json::parse(answer)), taken);
        QCOMPARE(manager->pointScale, scale);
        QCOMPARE(manager->channels, channels);
        QCOMPARE(manager->ipAddress, ip);
    }
};

QTEST_MAIN(TestAdManager)
#include "tst_ad_manager.moc"
