/*
 * Device details for tests: each DeviceInfo query returns a public field, so a test assigns the
 * field before the code under test reads it.
 */
#pragma once

#include "Services/DeviceInfo.h"

// Device information for tests: fixed values that a test may change.
class FakeDeviceInfo : public DeviceInfo
{
public:
    QString model() const override { return modelText; }
    QString systemName() const override { return systemNameText; }
    QString systemVersion() const override { return systemVersionText; }
    QString hardwareName() const override { return hardwareNameText; }
    QString vendorIdentifier() const override { return vendorId; }
    QString deviceIdentifier() const override { return deviceId; }

    // Each query reads its field at call time, so a value a test assigns shows in the next answer.
    QString modelText = QStringLiteral("Linux");
    QString systemNameText = QStringLiteral("debian");
    QString systemVersionText = QStringLiteral("12");
    QString hardwareNameText = QStringLiteral("x86_64");
    QString vendorId = QStringLiteral("00000000-0000-4000-8000-000000000001");
    QString deviceId = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
};
