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

    // --- Dates -----------------------------------------------------------------------------------
    // How long ago a time (seconds since 1970) was, from Scheduler::now(): "刚刚" under 2 minutes (also
    // for exactly now and for a time in the future), "%d分钟前" under an hour, "%d小时前" under a day,
    // "%d天前" under a week, else "MM月dd日 HH时mm分" in local time.
    static QString dateStringWithTimeIntervalSince1970(double seconds);
};
