/*
 * Identifies the device from uname's machine field: platformType maps the identifier to a numeric
 * type, platformString names a type, and deviceFamily groups identifiers by prefix. The
 * no-argument overloads read the running system.
 */
#include "UIDevice+DeviceType.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstring>
#include <sys/utsname.h>

namespace Device {

// Maps sysctl-style names onto uname fields; an unknown name or a failing uname gives an empty
// string.
QString getSysInfoByName(const char *name)
{
    if (!name)
        return {};
    struct utsname info;
    if (uname(&info) != 0)
        return {};
    const char *value = nullptr;
    if (std::strcmp(name, "hw.machine") == 0)
        value = info.machine;
    else if (std::strcmp(name, "kern.ostype") == 0)
        value = info.sysname;
    else if (std::strcmp(name, "kern.osrelease") == 0)
        value = info.release;
    else if (std::strcmp(name, "kern.version") == 0)
        value = info.version;
    else if (std::strcmp(name, "kern.hostname") == 0)
        value = info.nodename;
    return value ? QString::fromUtf8(value) : QString();
}

QString platform()
{
    return getSysInfoByName("hw.machine");
}

// Without a QGuiApplication the width is 0, which counts as the narrow simulator.
int platformType()
{
    // The main screen: the primary screen's width in logical pixels (points); none without a GUI.
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    return platformType(platform(), screen ? screen->size().width() : 0);
}

int platformType(const QString &identifier, qreal screenWidth)
{
    // Exact matches come first because the table has no "iPhone1" entry, and the generic "iPhone"
    // prefix would otherwise give 21.
    if (identifier == QLatin1String("iFPGA"))
        return 25;
    if (identifier == QLatin1String("iPhone1,1"))
        return 4;
    if (identifier == QLatin1String("iPhone1,2"))
        return 5;

    static const struct
    {
        const char *prefix;
        int type;
    } prefixes[] = {
        {"iPhone2", 6},   {"iPhone3", 7},   {"iPhone4", 8}, {"iPhone5", 9}, {"iPod1", 10}, {"iPod2", 11},
        {"iPod3", 12},    {"iPod4", 13},    {"iPad1", 14},  {"iPad2", 15},  {"iPad3", 16}, {"iPad4", 17},
        {"AppleTV2", 18}, {"AppleTV3", 19}, {"iPhone", 21}, {"iPod", 22},   {"iPad", 23},  {"AppleTV", 24},
    };
    // The first matching prefix wins, so specific entries must precede generic ones: "iPad2,5"
    // gives 15, while "iPhone6,1" falls through to "iPhone" and gives 21.
    for (const auto &entry : prefixes) {
        if (identifier.startsWith(QLatin1String(entry.prefix)))
            return entry.type;
    }

    // "i386" ends in "86"; "x86_64" does not, hence the exact test. A width of 320 gives 1, and
    // 1024 gives 2.
    if (identifier.endsWith(QLatin1String("86")) || identifier == QLatin1String("x86_64"))
        return screenWidth < 768 ? 1 : 2;
    // Anything else gives 26, which platformString names through its default case.
    return 26;
}

QString platformString()
{
    return platformString(platformType());
}

QString platformString(int type)
{
    // For example, type 7 from "iPhone3,1" gives "iPhone 4".
    switch (type) {
    case 0:
    case 1:
        return QStringLiteral("iPhone Simulator");
    case 2:
        return QStringLiteral("iPad Simulator");
    case 3:
        return QStringLiteral("Apple TV Simulator");
    case 4:
        return QStringLiteral("iPhone 1G");
    case 5:
        return QStringLiteral("iPhone 3G");
    case 6:
        return QStringLiteral("iPhone 3GS");
    case 7:
        return QStringLiteral("iPhone 4");
    case 8:
        return QStringLiteral("iPhone 4S");
    case 9:
        return QStringLiteral("iPhone 5");
    case 10:
        return QStringLiteral("iPod touch 1G");
    case 11:
        return QStringLiteral("iPod touch 2G");
    case 12:
        return QStringLiteral("iPod touch 3G");
    case 13:
        return QStringLiteral("iPod touch 4G");
    case 14:
        return QStringLiteral("iPad 1G");
    case 15:
        return QStringLiteral("iPad 2G");
    case 16:
        return QStringLiteral("iPad 3G");
    case 17:
        return QStringLiteral("iPad 4G");
    case 18:
        return QStringLiteral("Apple TV 2G");
    case 19:
        return QStringLiteral("Apple TV 3G");
    case 20:
        return QStringLiteral("Apple TV 4G");
    case 21:
        return QStringLiteral("Unknown iPhone");
    case 22:
        return QStringLiteral("Unknown iPod");
    case 23:
        return QStringLiteral("Unknown iPad");
    case 24:
        return QStringLiteral("Unknown Apple TV");
    case 25:
        return QStringLiteral("iFPGA");
    default:
        return QStringLiteral("Unknown iOS device");
    }
}

int deviceFamily()
{
    return deviceFamily(platform());
}

int deviceFamily(const QString &identifier)
{
    // "AppleTV3,1" gives 3; an identifier matching none of the four prefixes gives 4.
    if (identifier.startsWith(QLatin1String("iPhone")))
        return 0;
    if (identifier.startsWith(QLatin1String("iPod")))
        return 1;
    if (identifier.startsWith(QLatin1String("iPad")))
        return 2;
    if (identifier.startsWith(QLatin1String("AppleTV")))
        return 3;
    return 4;
}

} // namespace Device
