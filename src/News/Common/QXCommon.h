#pragma once

#include <QDateTime>
#include <QNetworkRequest>
#include <QString>

// Class methods shared by the screens, grouped by store.
class QXCommon
{
public:
    QXCommon() = delete;

    // --- Cache dates ---------------------------------------------------------------------------
    // The date of the last successful GET of a request, kept beside its offline answer in the
    // offline cache database under the request's cache key (see APICache).
    static void cacheDate(const QDateTime &date, const QNetworkRequest &request);
    // An invalid date when none is stored.
    static QDateTime getCachedDateForRequest(const QNetworkRequest &request);
    // The cache key of the request (the same key as APICache::getCachedKeyForRequest).
    static QString getCachedKeyForRequest(const QNetworkRequest &request);
    static void removeAllCacheDate();
};
