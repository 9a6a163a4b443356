#pragma once

#include <QList>
#include <QString>

// The build's settings (hosts, ids and keys of the outside services), with the hosts changeable at
// run time so that tests and the screenshot tour can point the client at an in-process portal.
// Secrets are read from the build settings and never written to a log.
class Settings
{
public:
    enum class Host { Api, Cache, Comment, Points, User, Open, Forum, Avatar, Web, Waps, Mopan };

    // Base URL of a service without a trailing slash, e.g. "http://127.0.0.1:8801".
    static QString host(Host host);
    static void setHost(Host host, const QString &baseUrl);
    static void resetHosts();

    static QString appId();      // sent as header APPID and parameter appid
    static QString appVersion(); // the "appver" parameter
    static QString storeUrl();
    static QString storeScheme();
    // The maker's microblog page, opened outside with the link opener.
    static QString weiboUrl();
    static QString reachabilityHost();
    // Base URL of the item links sent with comments ("<feedback host>/<aid>/"), no trailing slash.
    static QString feedbackHost();
    // The comment domain of the news site's own items (threads bound without a domain).
    static QString newsSiteDomain();

    static QString serviceAppKey();
    static QString wechatAppId();
    static QString wechatSecret();
    static QString qqAppId();
    static QString qqAppKey();
    static QString exchangeKey();
    // Replaces the build's exchange key for this run (tests bring their own key); an empty text
    // returns to the build's key.
    static void setExchangeKey(const QString &key);
    // The exchange key read from a file of its own (--exchange-key-file): 32 printable ASCII
    // characters, a final line end left out. Loaded replaces the build's key for this run; any other
    // status leaves the key as it was. Neither the key nor the file's text is ever logged.
    enum class KeyFileStatus { Loaded, Missing, NotRegular, Unreadable, WrongLength, NotText };
    static KeyFileStatus loadExchangeKeyFile(const QString &path);
    // Loads the key file the command line names (--exchange-key-file), when one is named; a file that
    // cannot be used is logged by the kind of its fault only.
    static void useExchangeKeyFile(const QString &path);
    static QString des3Key();
    static QString wapsAppId();
    static QString mopanProduct();
    // The application's bundle identifier, sent with the MoPan wall's list request.
    static QString bundleId();

    // The maker's other apps shown on the app list, in display order (four).
    struct RecommendedApp
    {
        QString name;
        QString desc; // one line
        QString url;  // the app's store page
    };
    static QList<RecommendedApp> recommendedApps();

    static qint64 cacheMaxBytes();
    static void setCacheMaxBytes(qint64 bytes);

    // Bounds of every HTTP request (see HTTPSessionManager): the overall deadline, besides the stall
    // timeout, and the largest answer body. Far above any real answer or picture.
    static qint64 requestDeadlineSeconds();
    static qint64 maxResponseBytes();
};
