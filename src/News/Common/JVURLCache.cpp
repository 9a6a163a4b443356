/*
 * Stores and reads fetch dates in APICache, keyed by the MD5 of the request's URL text.
 */
#include "JVURLCache.h"

#include "Common/APICache.h"
#include "Common/NSString+MD5.h"

void JVURLCache::cacheDate(const QDateTime &date, const QNetworkRequest &request)
{
    APICache::storeDate(keyForRequest(request), date);
}

QDateTime JVURLCache::getCachedDateForRequest(const QNetworkRequest &request)
{
    return APICache::dateForKey(keyForRequest(request));
}

QString JVURLCache::keyForRequest(const QNetworkRequest &request)
{
    // Equal URL texts give equal keys, so their dates overwrite each other.
    return Digest::md5(APICache::urlTextOfRequest(request));
}
