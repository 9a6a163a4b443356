#pragma once

#include <QString>

// The kind of device the client runs on, from the machine's hardware identifier.
namespace Device {

// The value of a system-information name as UTF-8 text, or an empty text for a name this system does
// not know. Known names: "hw.machine" (the hardware identifier, e.g. "x86_64"), "kern.ostype",
// "kern.osrelease", "kern.version" and "kern.hostname".
QString getSysInfoByName(const char *name);

// The hardware identifier: getSysInfoByName("hw.machine").
QString platform();

// The device-type number of platform(), with the main screen's width in points.
int platformType();
// The device-type number of an identifier: "iFPGA" 25, "iPhone1,1" 4, "iPhone1,2" 5; by prefix
// "iPhone2" 6 ... "iPhone5" 9, "iPod1" 10 ... "iPod4" 13, "iPad1" 14 ... "iPad4" 17, "AppleTV2" 18,
// "AppleTV3" 19, "iPhone" 21, "iPod" 22, "iPad" 23, "AppleTV" 24; an identifier ending in "86" or
// equal to "x86_64" (a desktop machine) 1 when the screen is narrower than 768 points, else 2;
// anything else 26.
int platformType(const QString &identifier, qreal screenWidth);

// The name of platformType().
QString platformString();
// The name of a device-type number ("iPhone Simulator", "iPhone 4S", ..., "Unknown iOS device").
QString platformString(int type);

// 0 for an identifier starting with "iPhone", 1 "iPod", 2 "iPad", 3 "AppleTV", else 4.
int deviceFamily();
int deviceFamily(const QString &identifier);

} // namespace Device
