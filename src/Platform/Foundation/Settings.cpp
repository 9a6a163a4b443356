/*
 * Resolves the client's settings. Most getters turn a compile-time BuildSettings string into a
 * QString. Hosts, the exchange key and the cache limit can also be overridden at run time through
 * function-local statics, which are created on first use and hold for the rest of the process. A
 * host lookup prefers its override, and every host comes back without trailing slashes. A key file
 * replaces the exchange key only when it holds exactly 32 printable, non-space ASCII bytes after
 * one line end is dropped.
 */
#include "Settings.h"

#include "BuildSettings.h"
#include "Foundation/DataFolder.h"
#include "Foundation/DebugLog.h"

#include <QHash>
#include <QStringList>

namespace {
// Keyed by int(host). host(), setHost() and resetHosts() all share this one map.
QHash<int, QString> &hostOverrides()
{
    static QHash<int, QString> overrides;
    return overrides;
}

// An empty text means no override, so exchangeKey() falls back to the build's key.
QString &exchangeKeyOverride()
{
    static QString key;
    return key;
}

// Starts at the build's limit. setCacheMaxBytes() replaces it for the rest of the run.
qint64 &cacheLimit()
{
    static qint64 limit = BuildSettings::cacheMaxBytes;
    return limit;
}

const char *defaultHost(Settings::Host host)
{
    switch (host) {
    case Settings::Host::Api:
        return BuildSettings::apiHost;
    case Settings::Host::Cache:
        return BuildSettings::cacheHost;
    case Settings::Host::Comment:
        return BuildSettings::commentHost;
    case Settings::Host::Points:
        return BuildSettings::pointsHost;
    case Settings::Host::User:
        return BuildSettings::userHost;
    case Settings::Host::Open:
        return BuildSettings::openHost;
    case Settings::Host::Forum:
        return BuildSettings::forumHost;
    case Settings::Host::Avatar:
        return BuildSettings::avatarHost;
    case Settings::Host::Web:
        return BuildSettings::webHost;
    case Settings::Host::Waps:
        return BuildSettings::wapsHost;
    case Settings::Host::Mopan:
        return BuildSettings::mopanHost;
    }
    // Reached only for a value cast into Host that is none of its enumerators.
    return "";
}
} // namespace

QString Settings::host(Host host)
{
    const auto it = hostOverrides().constFind(int(host));
    // An override wins even when it is empty; it does not fall back to the build default.
    QString url = it != hostOverrides().constEnd() ? *it : QString::fromUtf8(defaultHost(host));
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

void Settings::setHost(Host host, const QString &baseUrl)
{
    // Replaces any earlier override for the same host. The text is stored as given, and slashes
    // are stripped only when it is read.
    hostOverrides().insert(int(host), baseUrl);
}

void Settings::resetHosts()
{
    hostOverrides().clear();
}

QString Settings::appId()
{
    return QString::fromUtf8(BuildSettings::appId);
}
QString Settings::appVersion()
{
    return QString::fromUtf8(BuildSettings::appVersion);
}
QString Settings::storeUrl()
{
    return QString::fromUtf8(BuildSettings::storeUrl);
}
QString Settings::weiboUrl()
{
    return QString::fromUtf8(BuildSettings::weiboUrl);
}
QString Settings::storeScheme()
{
    return QString::fromUtf8(BuildSettings::storeScheme);
}
QString Settings::reachabilityHost()
{
    return QString::fromUtf8(BuildSettings::reachabilityHost);
}
QString Settings::feedbackHost()
{
    QString url = QString::fromUtf8(BuildSettings::feedbackHost);
    // Same trimming as host(), but this host has no override.
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}
QString Settings::newsSiteDomain()
{
    return QString::fromUtf8(BuildSettings::newsSiteDomain);
}
QString Settings::serviceAppKey()
{
    return QString::fromUtf8(BuildSettings::serviceAppKey);
}
QString Settings::wechatAppId()
{
    return QString::fromUtf8(BuildSettings::wechatAppId);
}
QString Settings::wechatSecret()
{
    return QString::fromUtf8(BuildSettings::wechatSecret);
}
QString Settings::qqAppId()
{
    return QString::fromUtf8(BuildSettings::qqAppId);
}
QString Settings::qqAppKey()
{
    return QString::fromUtf8(BuildSettings::qqAppKey);
}
QString Settings::exchangeKey()
{
    const QString key = exchangeKeyOverride();
    // Setting an empty key therefore returns to the build's key.
    return key.isEmpty() ? QString::fromUtf8(BuildSettings::exchangeKey) : key;
}
void Settings::setExchangeKey(const QString &key)
{
    exchangeKeyOverride() = key;
}
Settings::KeyFileStatus Settings::loadExchangeKeyFile(const QString &path)
{
    constexpr qsizetype kKeyBytes = 32;
    QByteArray text;
    // A little room for a line end; anything longer cannot be a key.
    switch (DataFolder::readRegularFile(path, kKeyBytes + 2, text)) {
    case DataFolder::ReadStatus::Read:
        break;
    case DataFolder::ReadStatus::Missing:
        return KeyFileStatus::Missing;
    case DataFolder::ReadStatus::NotRegular:
        return KeyFileStatus::NotRegular;
    // The read limit is kKeyBytes + 2, so a larger file could not hold a key even with a line end.
    case DataFolder::ReadStatus::TooLarge:
        return KeyFileStatus::WrongLength;
    case DataFolder::ReadStatus::Failed:
        return KeyFileStatus::Unreadable;
    }
    // Drops one "\n" or "\r\n" only. A 33-byte "key\n" becomes 32 bytes, while a lone "\r" or two
    // line ends stay and fail the length test.
    if (text.endsWith('\n'))
        text.chop(text.endsWith("\r\n") ? 2 : 1);
    if (text.size() != kKeyBytes)
        return KeyFileStatus::WrongLength;
    for (const char byte : std::as_const(text)) {
        // char may be signed, so bytes of 0x80 and above read as negative and are also caught by
        // the lower bound.
        if (byte < 0x21 || byte > 0x7e)
            return KeyFileStatus::NotText;
    }
    // All bytes are ASCII here, so the Latin-1 conversion is exact.
    setExchangeKey(QString::fromLatin1(text));
    return KeyFileStatus::Loaded;
}

void Settings::useExchangeKeyFile(const QString &path)
{
    // No path means no --exchange-key-file was given; nothing is loaded or logged.
    if (path.isEmpty())
        return;
    const char *fault = nullptr;
    switch (loadExchangeKeyFile(path)) {
    case KeyFileStatus::Loaded:
        return;
    case KeyFileStatus::Missing:
        fault = "missing";
        break;
    case KeyFileStatus::NotRegular:
        fault = "not a regular file";
        break;
    case KeyFileStatus::Unreadable:
        fault = "unreadable";
        break;
    case KeyFileStatus::WrongLength:
        fault = "not 32 characters long";
        break;
    case KeyFileStatus::NotText:
        fault = "not printable text";
        break;
    }
    // Only the fault's kind is logged, neither the path nor the file's text.
    DebugLog::line(lcFoundation(),
                   QStringLiteral("exchange key file: %1; the build's key stays").arg(QLatin1String(fault)));
}

QString Settings::des3Key()
{
    return QString::fromUtf8(BuildSettings::des3Key);
}
QString Settings::wapsAppId()
{
    return QString::fromUtf8(BuildSettings::wapsAppId);
}
QString Settings::mopanProduct()
{
    return QString::fromUtf8(BuildSettings::mopanProduct);
}
QString Settings::bundleId()
{
    return QString::fromUtf8(BuildSettings::bundleId);
}

QList<Settings::RecommendedApp> Settings::recommendedApps()
{
    QList<RecommendedApp> apps;
    // Each build entry holds three strings in the order name, desc, url.
    for (const auto &app : BuildSettings::recommendedApps)
        apps.append({QString::fromUtf8(app[0]), QString::fromUtf8(app[1]), QString::fromUtf8(app[2])});
    return apps;
}

qint64 Settings::cacheMaxBytes()
{
    return cacheLimit();
}
void Settings::setCacheMaxBytes(qint64 bytes)
{
    cacheLimit() = bytes;
}

qint64 Settings::requestDeadlineSeconds()
{
    return BuildSettings::requestDeadlineSeconds;
}
qint64 Settings::maxResponseBytes()
{
    return BuildSettings::maxResponseBytes;
}
