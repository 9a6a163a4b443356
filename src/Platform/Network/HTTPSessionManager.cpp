/*
 * Runs the client's JSON requests over QNetworkAccessManager, from the URL and body text to the
 * one handler a request ends in. GET and both POST forms build a request through makeRequest, then
 * start makes an HTTPTask owned by the manager and connects the reply to it. watch bounds the
 * reply by deadline and body size, moving each chunk of the body into the task's pieces as it
 * arrives. On the reply's finished signal, finish checks the result through evaluate and parses
 * the joined body, on the main thread when small or on a Workers::pool() thread when large.
 * deliver then calls one handler, marks the task Completed and releases it; the task's state is
 * checked at each step, so a cancelled or already completed task hears nothing more.
 */
#include "HTTPSessionManager.h"

#include "Foundation/Json.h"
#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Foundation/Workers.h"
#include "Network/WebAddress.h"

#include <QFutureWatcher>
#include <QHttpMultiPart>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

// Flattens parameters into (key, value) pairs in the order of the query rule; a null value has no
// value (std::nullopt-like: the bool is false).
struct Pair
{
    // The full key, with the brackets of each nesting level already appended, such as "a[b][]".
    QString key;
    QByteArray value;
    // False for an invalid or null value; encoded then writes the key alone, and a multipart field
    // gets an empty value.
    bool hasValue = true;
};

// Turns one scalar into its text: true gives "1", 3.0 gives "3" and 2.5 gives "2.5"; strings and
// all other types go through toString as UTF-8.
QByteArray valueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? "1" : "0";
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Whole, finite and below 1e15 in size: such a number converts to qint64 exactly and
        // prints without exponent or fraction, while infinities, NaN and larger numbers fall to
        // the shortest 'g' text.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QByteArray::number(static_cast<qint64>(d));
        return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QByteArray:
        return value.toByteArray();
    default:
        return value.toString().toUtf8();
    }
}

// Recursive: {"a": {"b": [1, 2]}} gives "a[b][]" = "1" and "a[b][]" = "2", in that order; an empty
// map or list adds no pair at all, so its key does not appear.
void flatten(const QString &key, const QVariant &value, QList<Pair> &pairs)
{
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            flatten(key + QLatin1Char('[') + it.key() + QLatin1Char(']'), it.value(), pairs);
    } else if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        for (const QVariant &element : value.toList())
            flatten(key + QStringLiteral("[]"), element, pairs);
    } else if (!value.isValid() || value.isNull()) {
        pairs.append({key, {}, false});
    } else {
        pairs.append({key, valueText(value), true});
    }
}

// Top-level keys and nested map keys come out in QVariantMap's sorted order, which keeps the text
// the same for the same parameters.
QList<Pair> flatten(const QVariantMap &parameters)
{
    QList<Pair> pairs;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) // QVariantMap is sorted by key
        flatten(it.key(), it.value(), pairs);
    return pairs;
}

// QUrl::toPercentEncoding escapes everything but the unreserved characters, so "a[]" is sent as
// "a%5B%5D" and a space as "%20".
QByteArray encoded(const QList<Pair> &pairs)
{
    QByteArray text;
    for (const Pair &pair : pairs) {
        // The '&' goes only between pairs; no pairs give an empty text, which urlForGET then
        // leaves out.
        if (!text.isEmpty())
            text += '&';
        text += QUrl::toPercentEncoding(pair.key);
        if (pair.hasValue)
            text += '=' + QUrl::toPercentEncoding(QString::fromUtf8(pair.value));
    }
    return text;
}

QString statusText(int status)
{
    return QStringLiteral("Request failed: status %1").arg(status);
}

// Only JSON white space (or nothing): no answer. Checked without copying a large body.
bool isBlank(const QList<QByteArray> &pieces)
{
    return std::all_of(pieces.cbegin(), pieces.cend(), [](const QByteArray &piece) {
        return std::all_of(piece.cbegin(), piece.cend(),
                           [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    });
}

// The reply's own buffer: it stops reading from the connection while this much waits in it.
constexpr qint64 readBufferBytes = 1024 * 1024;

// Takes what the reply holds as one piece. The reply hands over the block it holds without copying
// when it holds one: a large body is then joined on the worker that reads it, and the main thread
// neither copies it nor touches new memory for it.
void collectBody(QList<QByteArray> &pieces, qsizetype &size, QNetworkReply *reply)
{
    // Nothing waiting: no piece is added and the size stays as it was.
    const qint64 available = reply->bytesAvailable();
    if (available <= 0)
        return;
    QByteArray piece = reply->read(available);
    size += piece.size();
    if (!piece.isEmpty())
        pieces.append(std::move(piece));
}

// The pieces as one text, with room after its end so that the JSON reader reads it in place. Each
// piece is let go once copied, so a large body is not held twice.
QByteArray joined(QList<QByteArray> pieces, qsizetype size)
{
    // One reservation for the whole size plus Json::readPadding, so appending the pieces never
    // grows the buffer.
    QByteArray body;
    body.reserve(size + Json::readPadding);
    for (QByteArray &piece : pieces) {
        body.append(piece);
        piece = QByteArray();
    }
    return body;
}

// What the JSON reader made of a body.
struct Parsed
{
    QJsonValue answer;
    QString error;
};

// The error text stays empty on success; finish turns any non-empty text into a BadJSON failure.
Parsed parseBody(const QByteArray &body)
{
    Parsed parsed;
    parsed.answer = Json::parse(body, &parsed.error);
    return parsed;
}

// A large body, joined and read on a worker: its long texts are also made ready for reading on the main
// thread.
Parsed parseBodyOnWorker(QList<QByteArray> pieces, qsizetype size)
{
    Parsed parsed = parseBody(joined(std::move(pieces), size));
    parsed.answer = Json::withWideStrings(parsed.answer);
    return parsed;
}

} // namespace

// The deadline and the body limit are read from Settings once, here; later changes to the manager
// apply only to requests started after them.
HTTPSessionManager::HTTPSessionManager(const QUrl &baseUrl, QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)),
      m_baseUrl(baseUrl), m_acceptableContentTypes{QStringLiteral("application/json"),
                                                   QStringLiteral("text/json"),
                                                   QStringLiteral("text/javascript")},
      m_deadlineSeconds(Settings::requestDeadlineSeconds()), m_maximumBodySize(Settings::maxResponseBytes())
{}

HTTPSessionManager::~HTTPSessionManager()
{
    // Tasks still running end without a handler.
    for (HTTPTask *task : findChildren<HTTPTask *>(Qt::FindDirectChildrenOnly))
        task->cancel();
}

QUrl HTTPSessionManager::resolvedUrl(const QString &urlString) const
{
    const QUrl url(urlString, QUrl::TolerantMode);
    const QUrl base = baseUrl();
    if (url.isRelative() && base.isValid())
        return base.resolved(url);
    return url;
}

void HTTPSessionManager::setDefaultHeader(const QByteArray &name, const QByteArray &value)
{
    // A null value removes the header; an empty but non-null one is kept and sent as an empty
    // header.
    if (value.isNull())
        m_defaultHeaders.remove(name);
    else
        m_defaultHeaders.insert(name, value);
}

void HTTPSessionManager::setAcceptableContentTypes(const QStringList &types)
{
    // Stored lower-case because evaluate compares them with a lower-cased MIME type.
    m_acceptableContentTypes.clear();
    for (const QString &type : types)
        m_acceptableContentTypes.append(type.toLower());
}

QByteArray HTTPSessionManager::queryString(const QVariantMap &parameters)
{
    return encoded(flatten(parameters));
}

// Unlike queryString, the fields keep the order given; only the keys of map values inside them are
// sorted.
QByteArray HTTPSessionManager::formText(const FormFields &fields)
{
    QList<Pair> pairs;
    for (const auto &[key, value] : fields)
        flatten(key, value, pairs);
    return encoded(pairs);
}

QNetworkRequest HTTPSessionManager::makeRequest(const QUrl &url) const
{
    QNetworkRequest request(url);
    for (auto it = m_defaultHeaders.cbegin(); it != m_defaultHeaders.cend(); ++it)
        request.setRawHeader(it.key(), it.value());
    // The transfer timeout counts time with no bytes moved, set in milliseconds; the whole-request
    // deadline is separate, set in watch.
    request.setTransferTimeout(m_timeoutSeconds * 1000);
    return request;
}

QUrl HTTPSessionManager::urlForGET(const QString &url, const QVariantMap &parameters) const
{
    QUrl target = resolvedUrl(url);
    const QByteArray query = queryString(parameters);
    if (!query.isEmpty()) {
        // The URL's own query is kept in encoded form and the new text added after '&':
        // "items?page=2" with {q: "a b"} gives "items?page=2&q=a%20b". StrictMode keeps the text
        // already percent-encoded as it is.
        const QString existing = target.query(QUrl::FullyEncoded);
        const QString added = QString::fromLatin1(query);
        target.setQuery(existing.isEmpty() ? added : existing + QLatin1Char('&') + added, QUrl::StrictMode);
    }
    return target;
}

HTTPTask *HTTPSessionManager::GET(const QString &url, const QVariantMap &parameters, Success success,
                                  Failure failure, DiskCache diskCache)
{
    QNetworkRequest request = makeRequest(urlForGET(url, parameters));
    // Bypass both skips reading the cache and forbids saving to it; NoSave may still read a cached
    // answer but never saves one.
    if (diskCache == DiskCache::Bypass)
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (diskCache != DiskCache::Allow)
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return start(Verb::Get, request, {}, nullptr, {}, std::move(success), std::move(failure));
}

HTTPTask *HTTPSessionManager::POST(const QString &url, const QVariantMap &parameters, Success success,
                                   Failure failure)
{
    return postForm(url, queryString(parameters), std::move(success), std::move(failure));
}

HTTPTask *HTTPSessionManager::POSTFields(const QString &url, const FormFields &fields, Success success,
                                         Failure failure)
{
    return postForm(url, formText(fields), std::move(success), std::move(failure));
}

HTTPTask *HTTPSessionManager::postForm(const QString &url, const QByteArray &body, Success success,
                                       Failure failure)
{
    QNetworkRequest request = makeRequest(resolvedUrl(url));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    return start(Verb::PostForm, request, body, nullptr, {}, std::move(success), std::move(failure));
}

HTTPTask *HTTPSessionManager::POST(const QString &url, const FormFields &fields, BodyBuilder constructingBody,
                                   Progress uploadProgress, Success success, Failure failure)
{
    // The multipart body has no parent until start gives it the reply as parent, or deletes it
    // when the URL is refused.
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    MultipartFormData formData(multiPart);
    QList<Pair> pairs;
    for (const auto &[key, value] : fields)
        flatten(key, value, pairs);
    // Each flattened pair becomes one form-data part named by its key, so a list value gives
    // several parts with the same "key[]" name.
    for (const Pair &pair : pairs)
        formData.appendPartWithFormData(pair.value, pair.key);
    // The builder runs after the fields, so its parts follow them in the body.
    if (constructingBody)
        constructingBody(formData);
    return start(Verb::PostMultipart, makeRequest(resolvedUrl(url)), {}, multiPart, std::move(uploadProgress),
                 std::move(success), std::move(failure));
}

HTTPTask *HTTPSessionManager::start(Verb verb, QNetworkRequest request, const QByteArray &body,
                                    QHttpMultiPart *multiPart, Progress uploadProgress, Success success,
                                    Failure failure)
{
    auto *task = new HTTPTask(request, this);
    // No reply is made for a non-web address; the failure is posted instead, so the caller holds
    // the returned task before any handler runs.
    if (!WebAddress::isWebAddress(request.url())) {
        delete multiPart;
        QPointer<HTTPTask> guard(task);
        // Reported on the next pass of the main loop, like any other failure.
        Scheduler::async(
            [guard, failure] {
                // A task cancelled or deleted before the posted call runs gets no handler.
                if (!guard || guard->state() != HTTPTask::State::Running)
                    return;
                guard->m_state = HTTPTask::State::Completed;
                HTTPError error;
                error.code = HTTPError::InvalidURL;
                error.description = QStringLiteral("Not an http(s) URL: %1").arg(guard->url().toString());
                if (failure)
                    failure(guard, error);
                // The handler may have deleted the task, so the guard is checked again before
                // releasing it.
                if (guard)
                    guard->release();
            },
            this);
        return task;
    }

    QNetworkReply *reply = nullptr;
    switch (verb) {
    case Verb::Get:
        reply = m_network->get(request);
        break;
    case Verb::PostForm:
        reply = m_network->post(request, body);
        break;
    case Verb::PostMultipart:
        reply = m_network->post(request, multiPart);
        // Parenting the multipart body to the reply frees it with the reply once the upload ends.
        multiPart->setParent(reply);
        break;
    }
    task->m_reply = reply;
    watch(task, reply);
    if (uploadProgress) {
        connect(reply, &QNetworkReply::uploadProgress, task,
                [progress = std::move(uploadProgress)](qint64 sent, qint64 total) {
                    // Reports of nothing sent and nothing known (0 of 0) are dropped.
                    if (total > 0 || sent > 0)
                        progress(sent, total);
                });
    }
    // The task is the connection's context, so a deleted task never reaches finish; the handlers
    // move into this lambda and live as long as the connection does.
    connect(reply, &QNetworkReply::finished, task,
            [this, task, reply, success = std::move(success), failure = std::move(failure)] {
                finish(task, reply, success, failure);
            });
    return task;
}

void HTTPSessionManager::watch(HTTPTask *task, QNetworkReply *reply)
{
    // The deadline timer has the task as context, so it cannot fire into a deleted task; finish
    // cancels it on a normal end.
    if (m_deadlineSeconds > 0) {
        task->m_deadline = Scheduler::after(
            m_deadlineSeconds * 1000, [task] { task->stop(HTTPTask::Stop::Deadline); }, task);
    }
    // The body is moved out of the reply as it comes, and the reply stops reading from the connection
    // while its own buffer is full: a body that comes faster than the main loop turns cannot pile up
    // unchecked.
    reply->setReadBufferSize(readBufferBytes);
    const qint64 limit = m_maximumBodySize;
    // The limit is captured at start, so a later setMaximumBodySize does not change a request
    // already running.
    connect(reply, &QNetworkReply::readyRead, task, [task, reply, limit] {
        collectBody(task->m_bodyPieces, task->m_bodySize, reply);
        if (limit > 0 && task->m_bodySize > limit)
            task->stop(HTTPTask::Stop::TooLarge);
    });
    // A declared length past the limit stops the transfer before its body comes.
    if (limit > 0) {
        // The header counts only when present and numeric, so a chunked answer with no length is
        // bounded only by the readyRead check.
        connect(reply, &QNetworkReply::metaDataChanged, task, [task, reply, limit] {
            bool known = false;
            const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known && declared > limit)
                task->stop(HTTPTask::Stop::TooLarge);
        });
    }
}

void HTTPSessionManager::finish(HTTPTask *task, QNetworkReply *reply, const Success &success,
                                const Failure &failure)
{
    // Deleted later on every path, including the early return for a task that is no longer
    // running.
    reply->deleteLater();
    // A task cancelled or stopped elsewhere gets no handler, only its release.
    if (task->state() != HTTPTask::State::Running) {
        task->release();
        return;
    }
    // Cancelled first, so a deadline cannot stop a task that is already being finished.
    Scheduler::cancel(task->m_deadline);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    task->m_statusCode = status;
    task->m_responseHeaders = reply->rawHeaderPairs();

    HTTPError error;
    QList<QByteArray> body;
    if (!evaluate(task, reply, status, error, body)) {
        deliver(task, {}, error, success, failure);
        return;
    }
    // A blank body reaching here has passed the content-type check; it succeeds with a null answer
    // and without parsing.
    if (isBlank(body)) {
        deliver(task, QJsonValue(QJsonValue::Null), error, success, failure);
        return;
    }
    // Shared by both parse paths; the handlers are copied in, since the worker result arrives
    // after this call has returned.
    const auto handle = [task, status, success, failure](const Parsed &parsed) {
        HTTPError error;
        if (!parsed.error.isEmpty()) {
            error.code = HTTPError::BadJSON;
            error.description = parsed.error;
            error.httpStatus = status;
        }
        deliver(task, parsed.answer, error, success, failure);
    };
    const qsizetype size = task->m_bodySize;
    // With 64 * 1024 = 65536, a body of 65535 bytes parses here and one of 65536 bytes goes to a
    // worker.
    if (size < parseOnMainThreadBytes) {
        handle(parseBody(joined(std::move(body), size)));
        return;
    }
    // A large body is parsed on a worker; the watcher belongs to the task, so a task cancelled (or
    // deleted with its manager) meanwhile never hears of the result.
    auto *watcher = new QFutureWatcher<Parsed>(task);
    connect(watcher, &QFutureWatcher<Parsed>::finished, task,
            [watcher, handle] { handle(watcher->result()); });
    watcher->setFuture(QtConcurrent::run(Workers::pool(), parseBodyOnWorker, std::move(body), size));
}

void HTTPSessionManager::deliver(HTTPTask *task, const QJsonValue &answer, const HTTPError &error,
                                 const Success &success, const Failure &failure)
{
    // Only a running task is delivered, so no task gets a handler twice or a handler after its
    // cancellation.
    if (task->state() != HTTPTask::State::Running)
        return;
    task->m_state = HTTPTask::State::Completed;
    QPointer<HTTPTask> guard(task);
    if (error.isError()) {
        if (failure)
            failure(task, error);
    } else if (success) {
        success(task, answer);
    }
    // The handler may delete the task, so it is released only if it still exists.
    if (guard)
        guard->release();
}

bool HTTPSessionManager::evaluate(HTTPTask *task, QNetworkReply *reply, int status, HTTPError &error,
                                  QList<QByteArray> &body) const
{
    error.httpStatus = status;
    error.networkError = reply->error();
    // A stop recorded on the task decides the error before anything the reply itself reports.
    switch (task->m_stop) {
    case HTTPTask::Stop::Deadline:
        error.code = HTTPError::NetworkFailure;
        error.networkError = QNetworkReply::TimeoutError;
        error.description =
            QStringLiteral("Request failed: no complete answer within %1 s").arg(m_deadlineSeconds);
        return false;
    case HTTPTask::Stop::TooLarge:
        error.code = HTTPError::NetworkFailure;
        error.networkError = QNetworkReply::UnknownContentError;
        error.description =
            QStringLiteral("Request failed: the answer is larger than %1 bytes").arg(m_maximumBodySize);
        return false;
    case HTTPTask::Stop::None:
        break;
    }
    const bool statusOk = status >= 200 && status <= 299;
    // A transfer error with no status, or with a 2xx status, is a network failure; a transfer
    // error with another status, such as 404, falls to BadStatus below.
    if (reply->error() != QNetworkReply::NoError && (status == 0 || statusOk)) {
        error.code = HTTPError::NetworkFailure;
        error.description = reply->errorString();
        return false;
    }
    if (!statusOk) {
        error.code = HTTPError::BadStatus;
        error.description = statusText(status);
        return false;
    }
    // The content type is checked first, so that an empty body only succeeds when it is labelled as
    // an answer the manager accepts.
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    // Parameters and case are dropped: "Application/JSON; charset=utf-8" gives "application/json".
    const QString mimeType = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    if (!m_acceptableContentTypes.isEmpty() && !m_acceptableContentTypes.contains(mimeType)) {
        error.code = HTTPError::BadContentType;
        error.description = QStringLiteral("Request failed: unacceptable content-type: %1").arg(mimeType);
        return false;
    }
    // Takes whatever arrived after the last readyRead before handing over the pieces.
    collectBody(task->m_bodyPieces, task->m_bodySize, reply);
    body = std::move(task->m_bodyPieces);
    // Reset after the move so the task holds no part of the body while it is parsed.
    task->m_bodyPieces = QList<QByteArray>();
    return true;
}

void HTTPSessionManager::setDiskCache(const QString &folder, qint64 maxBytes)
{
    // A new cache object each call; the folder and size apply to it alone.
    auto *cache = new QNetworkDiskCache;
    cache->setCacheDirectory(folder);
    cache->setMaximumCacheSize(maxBytes);
    m_network->setCache(cache); // the access manager takes ownership and deletes the previous cache
}
