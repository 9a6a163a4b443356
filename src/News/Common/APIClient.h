#pragma once

#include "AnswerScope.h"
#include "Network/HTTPSessionManager.h"

// The one HTTP client of every service: paths resolve against the API host's "/app/", other
// services are called by absolute URL. Every request carries the header APPID; every GET the query
// parameter "appid" (replacing a caller's). JSON answers are accepted when labelled
// "application/json", "text/html" or "text/plain".
//
// GET keeps an offline copy: a successful answer of the shape its caller accepts is stored in APICache
// and its date in the cache-date store; a failed GET is answered from the stored copy through the
// success handler, and reaches the failure handler only when nothing is stored (or when
// NoOfflineFallback is given). A GET may carry the scope of its answer (AnswerScope): an answer or
// failure that comes when the scope no longer holds reaches no handler and is not stored.
// POST requests pass through: never stored, never answered from the copy.
class APIClient : public HTTPSessionManager
{
    Q_OBJECT
public:
    enum Option {
        NoOption = 0x0,
        // A failure reaches the failure handler even when an answer is stored (a successful answer
        // is still stored).
        NoOfflineFallback = 0x1,
        // The answer is a one-time result (a reward, an order): it is kept neither as the offline
        // copy nor in the HTTP disk cache, and never read from either.
        NotStored = 0x2,
        // The answer is private (a user's history): it keeps its offline copy, marked private so that
        // APICache::erasePrivate() removes it, but is never written to the HTTP disk cache.
        NotInDiskCache = 0x4,
    };
    Q_DECLARE_FLAGS(Options, Option)

    // The shared client, made at first use on the main thread and deleted with the application.
    static APIClient *sharedClient();

    // The API host's "/app/", read from the settings at each request.
    QUrl baseUrl() const override;

    // Whether an answer has the shape the caller takes in; only such an answer is stored. Without it,
    // any JSON object or array is stored.
    using Accepts = std::function<bool(const QJsonValue &answer)>;

    HTTPTask *GET(const QString &url, const QVariantMap &parameters, Success success, Failure failure,
                  Options options = NoOption, Accepts accepts = {}, const AnswerScope &scope = {});
    // The request a GET of these parameters sends, as the offline copy keys it (with "appid").
    QNetworkRequest requestForGET(const QString &url, const QVariantMap &parameters) const;

private:
    explicit APIClient(QObject *parent);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(APIClient::Options)
