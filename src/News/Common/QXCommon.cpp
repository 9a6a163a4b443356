#include "QXCommon.h"

#include "Common/APICache.h"
#include "Foundation/Scheduler.h"

#include <algorithm>
#include <cmath>

// --- Cache dates -------------------------------------------------------------------------------

void QXCommon::cacheDate(const QDateTime &date, const QNetworkRequest &request)
{
    APICache::storeDate(getCachedKeyForRequest(request), date);
}

QDateTime QXCommon::getCachedDateForRequest(const QNetworkRequest &request)
{
    return APICache::dateForKey(getCachedKeyForRequest(request));
}

QString QXCommon::getCachedKeyForRequest(const QNetworkRequest &request)
{
    return APICache::getCachedKeyForRequest(request);
}

void QXCommon::removeAllCacheDate()
{
    APICache::removeAllDates();
}

// --- Dates -------------------------------------------------------------------------------------

QString QXCommon::dateStringWithTimeIntervalSince1970(double seconds)
{
    const double now = double(Scheduler::now().toMSecsSinceEpoch()) / 1000.0;
    const double d = std::trunc(now - seconds);
    if (!(d >= 120)) // also a time not given as a number
        return QStringLiteral("刚刚");
    if (d < 3600)
        return QStringLiteral("%1分钟前").arg(qint64(d) / 60);
    if (d < 86400)
        return QStringLiteral("%1小时前").arg(qint64(d) / 3600);
    if (d < 604800)
        return QStringLiteral("%1天前").arg(qint64(d) / 86400);
    // Far-off times are kept within the dates a calendar can show.
    constexpr double kLimit = 1e13;
    const qint64 at = qint64(std::clamp(seconds, -kLimit, kLimit));
    return QDateTime::fromSecsSinceEpoch(at).toLocalTime().toString(QStringLiteral("MM月dd日 HH时mm分"));
}
