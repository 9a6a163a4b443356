#pragma once

#include <QDateTime>
#include <QNetworkRequest>

// Fetch dates keyed by the MD5 (upper-case hex) of the request's complete URL text, nothing removed.
// The dates live in the offline cache database's date column, beside those of QXCommon: a URL that
// carries no application id or version parameter has the same key, and so the same date, in both.
class JVURLCache
{
public:
    JVURLCache() = delete;

    static void cacheDate(const QDateTime &date, const QNetworkRequest &request);
    // An invalid date when none is stored.
    static QDateTime getCachedDateForRequest(const QNetworkRequest &request);
    static QString keyForRequest(const QNetworkRequest &request);
};
