#pragma once

#include <QNetworkInformation>
#include <QString>

// The device profile the offer-wall requests carry. One shared profile, made when an offer wall first
// asks for it (not at launch). Its identifiers are the per-install random ones of Services::deviceInfo(),
// never a hardware address, machine id, location or Wi-Fi name; "mac" is the fixed "020000000000".
class DeviceModel
{
public:
    static DeviceModel *sharedInstance();

    static QString macAddress() { return QStringLiteral("020000000000"); }

    QString IDFA;         // empty: there is no advertising identifier
    QString IDFV;         // the install's vendor identifier
    QString openDeviceID; // the install's device identifier
    double width = 0;     // the screen's shorter side in pixels
    double height = 0;    // the screen's longer side in pixels
    double density = 0;   // the screen's scale
    QString type;         // the kind of device
    QString model;        // the hardware machine name
    QString os;
    QString osVersion;
    QString locale;
    QString appVersion;

    // The network as the wall requests report it: -1 no network (also when unknown), 0 Wi-Fi or
    // wired, 1 cellular. Read from the system's network information; nothing is probed.
    static int netConnectionType();
    static int netConnectionType(QNetworkInformation::Reachability reachability,
                                 QNetworkInformation::TransportMedium medium);

    // Reads the profile anew (the screen's size and scale may change).
    void refresh();

private:
    DeviceModel();
};
