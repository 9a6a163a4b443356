/*
 * Gives every service one HTTP client that adds the application id as a header and as the "appid"
 * query parameter, and wraps each GET's handlers before handing them to HTTPSessionManager. The
 * success wrapper stores a JSON object or array the caller accepts as the offline copy, with its
 * fetch date. The failure wrapper answers from that copy when one is stored. Both wrappers check
 * the AnswerScope first, so an answer nobody waits for is neither stored nor handled. The options
 * choose both the offline-copy behaviour and the HTTP disk-cache mode, and requestForGET builds
 * the same URL the GET sends, so callers can key the cache with it.
 */
#include "APIClient.h"

#include "Common/APICache.h"
#include "Common/QXCommon.h"
#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"

#include <QCoreApplication>
#include <QPointer>

APIClient *APIClient::sharedClient()
{
    // A QPointer becomes null once the application deletes the client, so a later call makes a new
    // client instead of returning a dangling pointer.
    static QPointer<APIClient> client;
    if (!client)
        client = new APIClient(QCoreApplication::instance());
    return client;
}

APIClient::APIClient(QObject *parent) : HTTPSessionManager(QUrl(), parent)
{
    setDefaultHeader("APPID", Settings::appId().toUtf8());
    setAcceptableContentTypes(
        {QStringLiteral("text/html"), QStringLiteral("text/plain"), QStringLiteral("application/json")});
}

QUrl APIClient::baseUrl() const
{
    return QUrl(Settings::host(Settings::Host::Api) + QStringLiteral("/app/"));
}

HTTPTask *APIClient::GET(const QString &url, const QVariantMap &parameters, Success success, Failure failure,
                         Options options, Accepts accepts, const AnswerScope &scope)
{
    QVariantMap withAppId = parameters;
    // insert replaces any "appid" the caller passed, so the request and its cache key always carry
    // the settings' value.
    withAppId.insert(QStringLiteral("appid"), Settings::appId());

    auto stored = [success, options, accepts, scope](HTTPTask *task, const QJsonValue &answer) {
        // An answer nobody waits for any more (the screen closed, the reader signed out, a newer
        // request asked) is neither handled nor kept.
        if (!scope.holds())
            return;
        const bool json = answer.isObject() || answer.isArray();
        if (!options.testFlag(NotStored) && json && (!accepts || accepts(answer))) {
            // The task's original request keys both the answer and its date; the fallback below
            // reads back with the same request.
            const QNetworkRequest request = task->originalRequest();
            APICache::cacheJSONObject(answer, request,
                                      options.testFlag(NotInDiskCache) ? APICache::Privacy::Private
                                                                       : APICache::Privacy::Shared);
            QXCommon::cacheDate(Scheduler::now(), request);
        }
        if (success)
            success(task, answer);
    };
    auto fallback = [success, failure, options, scope](HTTPTask *task, const HTTPError &error) {
        if (!scope.holds())
            return;
        if (!options.testFlag(NoOfflineFallback) && !options.testFlag(NotStored)) {
            const QJsonValue cached = APICache::cachedJSONObjectForURLRequest(task->originalRequest());
            if (!cached.isUndefined()) {
                if (success)
                    success(task, cached);
                return;
            }
        }
        if (failure)
            failure(task, error);
    };
    // NotStored wins over NotInDiskCache: with both flags set, the disk cache is bypassed entirely
    // rather than only not saved.
    const DiskCache diskCache = options.testFlag(NotStored)        ? DiskCache::Bypass
                                : options.testFlag(NotInDiskCache) ? DiskCache::NoSave
                                                                   : DiskCache::Allow;
    return HTTPSessionManager::GET(url, withAppId, std::move(stored), std::move(fallback), diskCache);
}

QNetworkRequest APIClient::requestForGET(const QString &url, const QVariantMap &parameters) const
{
    QVariantMap withAppId = parameters;
    withAppId.insert(QStringLiteral("appid"), Settings::appId());
    return QNetworkRequest(urlForGET(url, withAppId));
}
