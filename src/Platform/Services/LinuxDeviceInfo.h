#pragma once

#include "Services/DeviceInfo.h"

// Device information from QSysInfo and uname; the identifiers are random, made on first use and
// kept in "device-ids.json" in the data folder (mode 0600).
class LinuxDeviceInfo : public DeviceInfo
{
public:
    QString model() const override;
    QString systemName() const override;
    QString systemVersion() const override;
    QString hardwareName() const override;
    QString vendorIdentifier() const override;
    QString deviceIdentifier() const override;

private:
    static QString identifier(const QString &key);
};
