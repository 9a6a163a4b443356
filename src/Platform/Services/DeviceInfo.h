#pragma once

#include <QString>

// What the client tells services about the device.
class DeviceInfo
{
public:
    virtual ~DeviceInfo() = default;

    virtual QString model() const = 0;         // the kind of device, e.g. "Linux"
    virtual QString systemName() const = 0;    // e.g. "debian"
    virtual QString systemVersion() const = 0; // e.g. "12"
    virtual QString hardwareName() const = 0;  // the machine name of uname, e.g. "x86_64"
    // Identifiers made once per install (not derived from the machine), kept in the data folder.
    virtual QString vendorIdentifier() const = 0; // a UUID text in upper case
    virtual QString deviceIdentifier() const = 0; // 40 lower-case hexadecimal digits
};
