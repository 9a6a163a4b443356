/*
 * Checks the device helpers and the JSON text helpers. platformType maps a hardware identifier,
 * plus a screen width that matters for some identifiers, to an integer type code; deviceFamily
 * maps the identifier to a family code; platformString turns a type code into a display name. The
 * tables are pinned row by row, including the fallback codes for unlisted identifiers. The sysinfo
 * test runs on the real machine, so it only checks how the calls relate to each other and the
 * Linux kernel name. The JSON tests pin compact and indented output, and show that a NaN or
 * infinite number anywhere in the tree gives an empty container text and one logged error per
 * call.
 */
#include "Common/NSArray+JSON.h"
#include "Common/NSDictionary+JSON.h"
#include "Common/UIDevice+DeviceType.h"
#include "Foundation/DebugLog.h"
#include "LogCapture.h"

#include <QTest>

#include <cmath>
#include <limits>

class TestDeviceJson : public QObject
{
    Q_OBJECT
private slots:
    void platformType_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<qreal>("screenWidth");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("family");
        QTest::newRow("iFPGA") << "iFPGA" << 375.0 << 25 << 4;
        QTest::newRow("iPhone1,1") << "iPhone1,1" << 375.0 << 4 << 0;
        QTest::newRow("iPhone1,2") << "iPhone1,2" << 375.0 << 5 << 0;
        // An unlisted model number under a known prefix gets a fallback code shared within that
        // prefix, as the 1,3 and 6,1 rows show, while the family follows from the prefix alone.
        QTest::newRow("iPhone1,3 falls to iPhone") << "iPhone1,3" << 375.0 << 21 << 0;
        QTest::newRow("iPhone2,1") << "iPhone2,1" << 375.0 << 6 << 0;
        QTest::newRow("iPhone3,3") << "iPhone3,3" << 375.0 << 7 << 0;
        QTest::newRow("iPhone4,1") << "iPhone4,1" << 375.0 << 8 << 0;
        QTest::newRow("iPhone5,2") << "iPhone5,2" << 375.0 << 9 << 0;
        QTest::newRow("iPhone6,1") << "iPhone6,1" << 375.0 << 21 << 0;
        QTest::newRow("iPod1,1") << "iPod1,1" << 375.0 << 10 << 1;
        QTest::newRow("iPod4,1") << "iPod4,1" << 375.0 << 13 << 1;
        QTest::newRow("iPod5,1") << "iPod5,1" << 375.0 << 22 << 1;
        QTest::newRow("iPad1,1") << "iPad1,1" << 375.0 << 14 << 2;
        QTest::newRow("iPad4,1") << "iPad4,1" << 375.0 << 17 << 2;
        QTest::newRow("iPad5,1") << "iPad5,1" << 375.0 << 23 << 2;
        QTest::newRow("AppleTV2,1") << "AppleTV2,1" << 375.0 << 18 << 3;
        QTest::newRow("AppleTV3,2") << "AppleTV3,2" << 375.0 << 19 << 3;
        QTest::newRow("AppleTV5,3") << "AppleTV5,3" << 375.0 << 24 << 3;
        // For the x86 identifiers the width picks the type: under 768 gives 1 and 768 or more
        // gives 2; every other row uses 375, so width plays no part in them.
        QTest::newRow("x86_64 narrow") << "x86_64" << 375.0 << 1 << 4;
        QTest::newRow("x86_64 at 767") << "x86_64" << 767.0 << 1 << 4;
        QTest::newRow("x86_64 at 768") << "x86_64" << 768.0 << 2 << 4;
        QTest::newRow("i386 narrow") << "i386" << 320.0 << 1 << 4;
        QTest::newRow("i686 wide") << "i686" << 1024.0 << 2 << 4;
        // An identifier with no known prefix, including an empty one, gets code 26 and family 4.
        QTest::newRow("aarch64") << "aarch64" << 375.0 << 26 << 4;
        QTest::newRow("empty") << "" << 375.0 << 26 << 4;
    }
    void platformType()
    {
        QFETCH(QString, identifier);
        QFETCH(qreal, screenWidth);
        QTEST(Device::platformType(identifier, screenWidth), "type");
        QTEST(Device::deviceFamily(identifier), "family");
    }

    void platformString_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        // Codes 0 and 1 share a name, and a code outside the table, such as -1, gets the same text
        // as 26.
        QTest::newRow("0") << 0 << "iPhone Simulator";
        QTest::newRow("1") << 1 << "iPhone Simulator";
        QTest::newRow("2") << 2 << "iPad Simulator";
        QTest::newRow("3") << 3 << "Apple TV Simulator";
        QTest::newRow("4") << 4 << "iPhone 1G";
        QTest::newRow("6") << 6 << "iPhone 3GS";
        QTest::newRow("8") << 8 << "iPhone 4S";
        QTest::newRow("13") << 13 << "iPod touch 4G";
        QTest::newRow("17") << 17 << "iPad 4G";
        QTest::newRow("20") << 20 << "Apple TV 4G";
        QTest::newRow("21") << 21 << "Unknown iPhone";
        QTest::newRow("24") << 24 << "Unknown Apple TV";
        QTest::newRow("25") << 25 << "iFPGA";
        QTest::newRow("26") << 26 << "Unknown iOS device";
        QTest::newRow("-1") << -1 << "Unknown iOS device";
    }
    void platformString()
    {
        QFETCH(int, type);
        QTEST(Device::platformString(type), "name");
    }

    void sysInfoOfThisMachine()
    {
        // These sysctl-style names are answered on Linux too, and an unknown or null name gives an
        // empty string rather than failing.
        QVERIFY(!Device::platform().isEmpty());
        QCOMPARE(Device::platform(), Device::getSysInfoByName("hw.machine"));
        QCOMPARE(Device::getSysInfoByName("kern.ostype"), QStringLiteral("Linux"));
        QVERIFY(Device::getSysInfoByName("no.such.name").isEmpty());
        QVERIFY(Device::getSysInfoByName(nullptr).isEmpty());
        const int type = Device::platformType();
        // The no-argument form must equal the name of this machine's own type code.
        QCOMPARE(Device::platformString(), Device::platformString(type));
    }

    void arrayText()
    {
        // Non-ASCII text is written as UTF-8 characters rather than escapes, and null stays null.
        const QJsonArray array{1, QStringLiteral("中文"), QJsonObject{{"a", true}}, QJsonValue::Null};
        QCOMPARE(Json::jsonStringWithPrettyPrint(array, false),
                 QStringLiteral(R"([1,"中文",{"a":true},null])"));
        // Indented output uses four spaces and ends with a newline; compact output has no trailing
        // newline.
        QCOMPARE(Json::jsonStringWithPrettyPrint(QJsonArray{1, 2}, true),
                 QStringLiteral("[\n    1,\n    2\n]\n"));
        QCOMPARE(Json::jsonStringWithPrettyPrint(QJsonArray(), false), QStringLiteral("[]"));
    }

    void objectText()
    {
        // The keys come out sorted, a before b, whatever order the object was built in, since
        // QJsonObject keeps its keys ordered.
        const QJsonObject object{{"b", QJsonArray{1.5}}, {"a", QStringLiteral("文")}};
        QCOMPARE(Json::jsonStringWithPrettyPrint(object, false), QStringLiteral(R"({"a":"文","b":[1.5]})"));
        QCOMPARE(Json::jsonStringWithPrettyPrint(QJsonObject{{"k", 1}}, true),
                 QStringLiteral("{\n    \"k\": 1\n}\n"));
    }

    void unwritableNumbersFallBack_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("reason");
        QTest::newRow("NaN") << std::nan("") << "Invalid number value (NaN) in JSON write";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity()
                                  << "Invalid number value (infinite) in JSON write";
        QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity()
                                   << "Invalid number value (infinite) in JSON write";
    }
    void unwritableNumbersFallBack()
    {
        QFETCH(double, number);
        QFETCH(QString, reason);
        LogCapture log;
        // Deep inside, where Qt alone would quietly write null.
        const QJsonArray array{1, QJsonObject{{"list", QJsonArray{2, number}}}};
        // The whole nested tree is checked, not just the top level: one bad number two levels down
        // turns the result into an empty array text, in both modes.
        QCOMPARE(Json::jsonStringWithPrettyPrint(array, false), QStringLiteral("[]"));
        QCOMPARE(Json::jsonStringWithPrettyPrint(array, true), QStringLiteral("[]"));
        const QJsonObject object{{"ok", 1}, {"inner", QJsonArray{QJsonObject{{"x", number}}}}};
        QCOMPARE(Json::jsonStringWithPrettyPrint(object, false), QStringLiteral("{}"));
        // Two array calls and then one object call give three lines in that order, each prefixed
        // by the helper that was called.
        QCOMPARE(log.lines, (QStringList{"NSArray+JSON error: " + reason, "NSArray+JSON error: " + reason,
                                         "NSDictionary+JSON error: " + reason}));
    }
};

QTEST_MAIN(TestDeviceJson)
#include "tst_device_json.moc"
