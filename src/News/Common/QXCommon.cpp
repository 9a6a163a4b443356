#include "QXCommon.h"

#include "Common/APICache.h"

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
