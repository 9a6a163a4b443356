// The offer walls' device profile: the install's own identifiers, never the machine's, and the
// network type read from the system's network information.
#include "Account/DeviceModel.h"

#include "Foundation/Settings.h"
#include "Services/FakeDeviceInfo.h"
#include "Services/Services.h"

#include <QTest>

using Reachability = QNetworkInformation::Reachability;
using Medium = QNetworkInformation::TransportMedium;
// Registers the two enum types so QTest data columns can hold them.
Q_DECLARE_METATYPE(Reachability)
Q_DECLARE_METATYPE(Medium)

class TestDeviceModel : public QObject
{
    Q_OBJECT

private slots:
    void profileFromTheInstall()
    {
        auto info = std::make_unique<FakeDeviceInfo>();
        // The vendor id comes back as IDFV and the device id as openDeviceID, unchanged, while
        // IDFA stays empty.
        info->vendorId = "AAAAAAAA-0000-4000-8000-000000000009";
        info->deviceId = "ffffffffffffffffffffffffffffffffffffffff";
        Services::setDeviceInfo(std::move(info));
        DeviceModel *profile = DeviceModel::sharedInstance();
        profile->refresh();
        QCOMPARE(profile->IDFA, QString());
        QCOMPARE(profile->IDFV, QString("AAAAAAAA-0000-4000-8000-000000000009"));
        QCOMPARE(profile->openDeviceID, QString("ffffffffffffffffffffffffffffffffffffffff"));
        // The type, model, OS version and the MAC below are fixed texts, the same on any machine
        // the test runs on.
        QCOMPARE(profile->type, QString("Linux"));
        QCOMPARE(profile->model, QString("x86_64"));
        QCOMPARE(profile->osVersion, QString("12"));
        QCOMPARE(profile->appVersion, Settings::appVersion());
        QCOMPARE(DeviceModel::macAddress(), QString("020000000000"));
        // The size is reported in portrait order, width not above height.
        QVERIFY(profile->width <= profile->height);
        QVERIFY(profile->density > 0);
    }

    void netConnectionType_data()
    {
        QTest::addColumn<Reachability>("reachability");
        QTest::addColumn<Medium>("medium");
        QTest::addColumn<int>("type");
        // Online gives 0 for every medium but cellular, an unknown medium included; online
        // cellular gives 1.
        QTest::newRow("online, Wi-Fi") << Reachability::Online << Medium::WiFi << 0;
        QTest::newRow("online, wired") << Reachability::Online << Medium::Ethernet << 0;
        QTest::newRow("online, medium unknown") << Reachability::Online << Medium::Unknown << 0;
        QTest::newRow("online, cellular") << Reachability::Online << Medium::Cellular << 1;
        // Any reachability short of Online gives -1, whatever the medium.
        QTest::newRow("site only") << Reachability::Site << Medium::WiFi << -1;
        QTest::newRow("local only") << Reachability::Local << Medium::Ethernet << -1;
        QTest::newRow("disconnected") << Reachability::Disconnected << Medium::Cellular << -1;
        QTest::newRow("unknown") << Reachability::Unknown << Medium::WiFi << -1;
    }

    void netConnectionType()
    {
        QFETCH(Reachability, reachability);
        QFETCH(Medium, medium);
        QFETCH(int, type);
        QCOMPARE(DeviceModel::netConnectionType(reachability, medium), type);
    }

    // The system's own network state cannot be chosen here, so only the range -1 to 1 is checked.
    void netConnectionTypeOfThisSystemIsAKnownValue()
    {
        const int type = DeviceModel::netConnectionType();
        QVERIFY(type >= -1 && type <= 1);
    }
};

QTEST_MAIN(TestDeviceModel)
#include "tst_device_model.moc"
