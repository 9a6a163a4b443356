#pragma once

#include "Network/HTTPError.h"
#include "Network/HTTPTask.h"
#include "Network/MultipartFormData.h"

#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <utility>

class QNetworkAccessManager;
class QHttpMultiPart;

// The HTTP client: GET and POST (form or multipart body) with JSON answers, on
// QNetworkAccessManager. Handlers run on the main thread, with the task and the parsed answer or
// the error; a cancelled task calls neither.
//
// Query and form text: one fixed rule, so that the same request always gives the same URL text.
// Keys are sorted; keys and values are UTF-8 percent-encoded, escaping every character but the
// unreserved "A-Z a-z 0-9 - . _ ~" ("+", "/", "=", ",", "&" and spaces are escaped). A list value
// becomes key[]=v1&key[]=v2 (in order), a map value key[sub]=v (sorted, nested at any depth), with
// the brackets escaped like any other character. A bool is "1" or "0", a whole number its decimal
// text, another number its shortest decimal text; a null value gives the key alone, without "=".
//
// An answer succeeds when its status is 200-299, its content type (without parameters such as
// charset) is one of acceptableContentTypes(), and its body is a JSON object or array (strict
// RFC 8259, see Json::parse); an empty body with an acceptable content type succeeds with a null
// answer. A body of parseOnMainThreadBytes or more is parsed on a worker thread; the handler still
// runs on the main thread.
//
// Every request is bounded: a transfer that takes longer than deadlineInterval() in all, or whose
// body grows past maximumBodySize(), is aborted and fails as a network failure (a server that
// trickles bytes or sends an endless body cannot hold it). Both default to the build settings
// (Settings::requestDeadlineSeconds(), Settings::maxResponseBytes()).
class HTTPSessionManager : public QObject
{
    Q_OBJECT
public:
    using Task = HTTPTask;
    using Error = HTTPError;
    using Success = std::function<void(HTTPTask *task, const QJsonValue &answer)>;
    using Failure = std::function<void(HTTPTask *task, const HTTPError &error)>;
    using Progress = std::function<void(qint64 sent, qint64 total)>;
    using BodyBuilder = std::function<void(MultipartFormData &formData)>;
    // Form fields in the order they are sent (a service may read its fields by position).
    using FormFields = QList<std::pair<QString, QVariant>>;

    explicit HTTPSessionManager(const QUrl &baseUrl = QUrl(), QObject *parent = nullptr);
    ~HTTPSessionManager() override;

    // Relative URL strings resolve against the base URL; absolute ones stay as they are.
    virtual QUrl baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QUrl &baseUrl) { m_baseUrl = baseUrl; }
    QUrl resolvedUrl(const QString &urlString) const;

    // Headers sent with every request of this manager.
    void setDefaultHeader(const QByteArray &name, const QByteArray &value);
    QMap<QByteArray, QByteArray> defaultHeaders() const { return m_defaultHeaders; }

    // Lower-case MIME types; an empty list accepts any. Default: "application/json", "text/json",
    // "text/javascript".
    void setAcceptableContentTypes(const QStringList &types);
    QStringList acceptableContentTypes() const { return m_acceptableContentTypes; }

    // Seconds without progress before a transfer fails (default 60).
    void setTimeoutInterval(int seconds) { m_timeoutSeconds = seconds; }
    // Seconds a request may take in all, from its start to the end of its answer (0: no deadline).
    // Counted on the Scheduler's clock, applied to requests started afterwards.
    void setDeadlineInterval(qint64 seconds) { m_deadlineSeconds = seconds; }
    qint64 deadlineInterval() const { return m_deadlineSeconds; }
    // The largest answer body in bytes (0: no limit), applied to requests started afterwards.
    void setMaximumBodySize(qint64 bytes) { m_maximumBodySize = bytes; }
    qint64 maximumBodySize() const { return m_maximumBodySize; }

    // Bodies at least this long are parsed off the main thread (a shorter one parses in well under
    // a frame).
    static constexpr qsizetype parseOnMainThreadBytes = 64 * 1024;

    // Keeps answers on disk in the folder, at most maxBytes, as HTTP caching allows; replaces any disk
    // cache set before. The access manager has no memory tier, so a disk size is all there is to set.
    void setDiskCache(const QString &folder, qint64 maxBytes);

    // Whether an answer may be read from and kept in the disk cache: Bypass for answers that are a
    // one-time result (a reward, an order), which must reach the service every time and stay nowhere;
    // NoSave for private answers (a user's history) that may be asked for again but are never written
    // to the disk cache.
    enum class DiskCache { Allow, NoSave, Bypass };

    HTTPTask *GET(const QString &url, const QVariantMap &parameters, Success success, Failure failure,
                  DiskCache diskCache = DiskCache::Allow);
    // The URL a GET of these parameters asks for (the query rule above).
    QUrl urlForGET(const QString &url, const QVariantMap &parameters) const;
    // Form POST: the parameters as an "application/x-www-form-urlencoded" body.
    HTTPTask *POST(const QString &url, const QVariantMap &parameters, Success success, Failure failure);
    // Form POST with the fields in the order given (each value written by the rule above).
    HTTPTask *POSTFields(const QString &url, const FormFields &fields, Success success, Failure failure);
    // Multipart POST: the fields as form fields in the order given (each value written by the rule
    // above), then the parts the body block appends.
    HTTPTask *POST(const QString &url, const FormFields &fields, BodyBuilder constructingBody,
                   Progress uploadProgress, Success success, Failure failure);

    // The query or form text of the parameters (see above).
    static QByteArray queryString(const QVariantMap &parameters);
    // The form text of fields in the order given.
    static QByteArray formText(const FormFields &fields);

    QNetworkAccessManager *networkAccessManager() const { return m_network; }

private:
    enum class Verb { Get, PostForm, PostMultipart };
    QNetworkRequest makeRequest(const QUrl &url) const;
    HTTPTask *postForm(const QString &url, const QByteArray &body, Success success, Failure failure);
    HTTPTask *start(Verb verb, QNetworkRequest request, const QByteArray &body, QHttpMultiPart *multiPart,
                    Progress uploadProgress, Success success, Failure failure);
    void watch(HTTPTask *task, QNetworkReply *reply);
    void finish(HTTPTask *task, QNetworkReply *reply, const Success &success, const Failure &failure);
    // Checks transfer, status and content type; on success the body, in the pieces it came in.
    bool evaluate(HTTPTask *task, QNetworkReply *reply, int status, HTTPError &error,
                  QList<QByteArray> &body) const;
    static void deliver(HTTPTask *task, const QJsonValue &answer, const HTTPError &error,
                        const Success &success, const Failure &failure);

    QNetworkAccessManager *m_network;
    QUrl m_baseUrl;
    QMap<QByteArray, QByteArray> m_defaultHeaders;
    QStringList m_acceptableContentTypes;
    int m_timeoutSeconds = 60;
    qint64 m_deadlineSeconds;
    qint64 m_maximumBodySize;
};
