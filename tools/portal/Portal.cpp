/*
 * Runs one loopback HTTP server per service and passes each request through a recorder, a
 * failure-switch check and the matching service object. start binds all eleven ports first. It
 * then builds the host table from those ports, loads the sample data and only then creates the
 * services, which share the data and picture objects by reference. Every incoming request is
 * decoded into a Request, appended to the log and announced, then either answered normally
 * (possibly later, through the delay runner or a timer) or reshaped by the best-matching switch.
 * Replies are written by hand as HTTP/1.1 with an explicit length and keep-alive.
 */
#include "Portal.h"

#include "ApiService.h"
#include "CacheService.h"
#include "CommentService.h"
#include "ForumService.h"
#include "OfferWallService.h"
#include "OpenService.h"
#include "PictureFactory.h"
#include "PointsService.h"
#include "PortalServer.h"
#include "SampleData.h"
#include "UserService.h"
#include "WebService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The order must follow the Service enum, since start and serviceName index this table by the
// enum's integer value; these names are also the keys of the host table handed to the sample data.
const char *const serviceKeys[Portal::ServiceCount] = {"api",   "cache",  "comment", "points", "user", "open",
                                                       "forum", "avatar", "web",     "waps",   "mopan"};

// Decodes "a=1&b=%E4%B8%AD+x" as a form decoder does ("+" is a space), keeping order and repeats.
Portal::Request::Items decodeItems(const QByteArray &encoded)
{
    Portal::Request::Items items;
    for (const QByteArray &part : encoded.split('&')) {
        if (part.isEmpty())
            continue;
        // Only the first '=' splits, so "k=a=b" gives ("k", "a=b"); a piece with no '=' such as
        // "flag" gives ("flag", ""), and the empty pieces of "&&" are skipped.
        const qsizetype equals = part.indexOf('=');
        QByteArray name = equals < 0 ? part : part.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : part.mid(equals + 1);
        // '+' becomes a space before percent-decoding, so an encoded "%2B" still comes out as a
        // literal '+'.
        name.replace('+', ' ');
        value.replace('+', ' ');
        items.append({QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value)});
    }
    return items;
}

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "UNKNOWN";
    }
}

// Only the statuses the services and switches commonly use get their real phrase; any other, such
// as a custom 302, goes out as "302 Status", which is still a well-formed status line.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// The first item of that name wins, so "a=1&a=2" gives "1"; found tells a present empty value
// ("a=") from an absent name, since both return "".
QString itemValue(const Portal::Request::Items &items, const QString &name, bool *found = nullptr)
{
    for (const auto &item : items) {
        if (item.first == name) {
            if (found)
                *found = true;
            return item.second;
        }
    }
    if (found)
        *found = false;
    return {};
}

} // namespace

// ---- Request, Reply, Failure ----

bool Portal::Request::hasQuery(const QString &name) const
{
    bool found = false;
    itemValue(query, name, &found);
    return found;
}

QString Portal::Request::queryValue(const QString &name) const
{
    return itemValue(query, name);
}

QStringList Portal::Request::queryValues(const QString &name) const
{
    QStringList values;
    for (const auto &item : query)
        if (item.first == name)
            values.append(item.second);
    return values;
}

bool Portal::Request::hasForm(const QString &name) const
{
    bool found = false;
    itemValue(form, name, &found);
    return found;
}

QString Portal::Request::formValue(const QString &name) const
{
    return itemValue(form, name);
}

QByteArray Portal::Request::header(const QByteArray &name) const
{
    for (const auto &entry : headers)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    return {};
}

// Only objects and arrays become JSON documents; any scalar or null value sends the literal body
// "null".
Portal::Reply Portal::Reply::json(const QJsonValue &value, int status)
{
    QByteArray body;
    if (value.isObject())
        body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else
        body = "null";
    return {status, "application/json; charset=utf-8", body};
}

Portal::Reply Portal::Reply::html(const QString &text, int status)
{
    return {status, "text/html; charset=utf-8", text.toUtf8()};
}

Portal::Reply Portal::Reply::refusal(int status, const QString &message)
{
    return json(QJsonObject{{"code", 0}, {"msg", message}}, status);
}

Portal::Failure Portal::Failure::file(const QString &path, const QByteArray &contentType, int status)
{
    // The file is read when the Failure is built, not per request, so later edits to the file do
    // not change a switch already set.
    QFile in(path);
    return custom(in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray(), contentType, status);
}

// ---- Portal ----

Portal::Portal(QObject *parent) : QObject(parent) {}

Portal::~Portal()
{
    // Members are destroyed in reverse declaration order, so without this the services would go
    // before m_servers, the servers that call into them.
    stop();
}

bool Portal::start(quint16 basePort)
{
    // Stopping first makes start a restart: old servers and services, with state such as points,
    // are dropped, while the request log and failure switches are kept.
    stop();
    for (int i = 0; i < ServiceCount; ++i) {
        const auto service = Service(i);
        auto server = std::make_unique<PortalServer>(
            [this, service](const QHttpServerRequest &request, QTcpSocket *socket) {
                handle(service, request, socket);
            });
        // With basePort 8800 the Points service (index 3) asks for 8803; with 0 each server takes
        // a free port, read back from listen's result.
        const quint16 wanted = basePort ? quint16(basePort + i) : 0;
        const quint16 port = server->listen(QHostAddress::LocalHost, wanted);
        // listen answers 0 on failure; stop closes the servers already bound, so a partial start
        // leaves nothing listening.
        if (port == 0) {
            qWarning("portal: cannot listen on 127.0.0.1:%u for the %s service", unsigned(wanted),
                     qPrintable(serviceName(service)));
            stop();
            return false;
        }
        m_ports.append(port);
        m_servers.push_back(std::move(server));
    }

    // The host table needs the real ports, which is why the data is loaded only after every server
    // is listening.
    QHash<QString, QString> hosts;
    for (int i = 0; i < ServiceCount; ++i)
        hosts.insert(serviceKeys[i], baseUrl(Service(i)));
    m_data = std::make_unique<SampleData>();
    QString error;
    if (!m_data->load(dataDir(), hosts, &error)) {
        qWarning("portal: %s", qPrintable(error));
        stop();
        return false;
    }
    // Construction follows the dependencies: comments before api, users before open and forum,
    // pictures before cache and walls, since each keeps references to what it is given.
    m_pictures = std::make_unique<PictureFactory>();
    m_comments = std::make_unique<CommentService>(*m_data);
    m_api = std::make_unique<ApiService>(*m_data, *m_comments);
    m_cache = std::make_unique<CacheService>(*m_data, *m_pictures);
    m_points = std::make_unique<PointsService>();
    m_web = std::make_unique<WebService>(*m_data);
    m_users = std::make_unique<UserService>(*m_data);
    m_open = std::make_unique<OpenService>(*m_users);
    m_forum = std::make_unique<ForumService>(*m_data, *m_users);
    m_walls = std::make_unique<OfferWallService>(*m_pictures, baseUrl(Service::Waps), baseUrl(Service::MoPan),
                                                 QStringLiteral(PORTAL_WAPS_APP_ID),
                                                 QStringLiteral(PORTAL_MOPAN_PRODUCT));
    return true;
}

void Portal::stop()
{
    // Servers go first so no request reaches a service being destroyed; each service is then reset
    // before the objects it references, with the data last.
    m_servers.clear();
    m_ports.clear();
    m_walls.reset();
    m_open.reset();
    m_forum.reset();
    m_users.reset();
    m_web.reset();
    m_points.reset();
    m_cache.reset();
    m_api.reset();
    m_comments.reset();
    m_pictures.reset();
    m_data.reset();
}

bool Portal::isRunning() const
{
    return !m_servers.empty();
}

quint16 Portal::port(Service service) const
{
    return m_ports.value(int(service), 0);
}

QString Portal::baseUrl(Service service) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port(service));
}

QString Portal::serviceName(Service service)
{
    return QString::fromLatin1(serviceKeys[int(service)]);
}

QString Portal::dataDir()
{
    // Installed, the sample data lies beside the program's folder; in the build, in the sources.
    if (QCoreApplication::instance()) {
        const QString installed =
            QCoreApplication::applicationDirPath() + QStringLiteral("/" PORTAL_INSTALLED_DATA_DIR);
        if (QFileInfo(installed + QStringLiteral("/channels.json")).isFile())
            return QDir(installed).absolutePath();
    }
    return QStringLiteral(PORTAL_DATA_DIR);
}

QString Portal::dataPath(const QString &relative)
{
    return dataDir() + '/' + relative;
}

void Portal::setFailure(const QString &path, Failure failure)
{
    // Clearing first makes a repeated key replace its switch instead of adding a second one.
    clearFailure(path);
    const QUrl url(path);
    Switch entry;
    entry.key = path;
    // A relative key such as "/app/?class=x" has no host and gets port 0, matching every service;
    // an absolute URL without an explicit port also gets 0.
    entry.port = url.host().isEmpty() ? 0 : url.port(0);
    entry.path = url.path();
    // The key's query is decoded exactly as incoming queries are, so both sides compare in decoded
    // form.
    entry.query = decodeItems(url.query(QUrl::FullyEncoded).toLatin1());
    entry.failure = std::move(failure);
    m_switches.append(entry);
}

void Portal::clearFailure(const QString &path)
{
    m_switches.removeIf([&](const Switch &entry) { return entry.key == path; });
}

void Portal::clearFailures()
{
    m_switches.clear();
}

void Portal::setDelayRunner(DelayRunner runner)
{
    m_delayRunner = std::move(runner);
}

const QList<Portal::Request> &Portal::requests() const
{
    return m_requests;
}

QList<Portal::Request> Portal::requests(Service service, const QString &path) const
{
    QList<Request> found;
    for (const Request &request : m_requests)
        if (request.service == service && (path.isEmpty() || request.path == path))
            found.append(request);
    return found;
}

void Portal::clearRequests()
{
    m_requests.clear();
}

void Portal::setPoints(const QString &uid, int points)
{
    // Before start there is no points service: the value is dropped, and points() answers 0 rather
    // than the starting balance.
    if (m_points)
        m_points->setPoints(uid, points);
}

int Portal::points(const QString &uid) const
{
    return m_points ? m_points->points(uid) : 0;
}

void Portal::setExchangeKey(const QByteArray &key)
{
    if (m_points)
        m_points->setExchangeKey(key);
}

bool Portal::loadExchangeKeyFile(const QString &path, QString *fault)
{
    const auto fail = [fault](const char *kind) {
        if (fault)
            *fault = QString::fromLatin1(kind);
        return false;
    };
    const QFileInfo info(path);
    // A dangling symlink reports exists() as false, so the isSymLink test keeps it from counting
    // as missing; it is refused below like every other symlink.
    if (!info.exists() && !info.isSymLink())
        return fail("missing");
    if (info.isSymLink() || !info.isFile())
        return fail("not a regular file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail("unreadable");
    // 35 bytes is enough to decide: "32 bytes\r\n" (34) chops to 32 and passes, while 33 key bytes
    // plus "\n" chop to 33 and a longer file reads as 35, both failing the size check.
    QByteArray key = file.read(35);
    if (key.endsWith('\n'))
        key.chop(key.endsWith("\r\n") ? 2 : 1);
    if (key.size() != 32)
        return fail("not 32 bytes long");
    setExchangeKey(key);
    return true;
}

QString Portal::boundAccount(const QString &qqKey) const
{
    return m_open ? m_open->boundAccount(qqKey) : QString();
}

void Portal::addPendingMessages(const QString &uid, int orderMessages, int taskMessages)
{
    if (m_api)
        m_api->addPendingMessages(uid, orderMessages, taskMessages);
}

const Portal::Switch *Portal::findSwitch(const Request &request) const
{
    const Switch *best = nullptr;
    for (const Switch &entry : m_switches) {
        // An absolute key is compared against this portal's current port for the request's
        // service, so it only matches while the ports stay as they were when it was set.
        if (entry.port && entry.port != port(request.service))
            continue;
        const bool prefix = entry.path.endsWith('*');
        if (prefix ? !request.path.startsWith(entry.path.chopped(1)) : request.path != entry.path)
            continue;
        // Repeated query items count, so a request "a=1&a=2" matches a switch asking for "a=2"; a
        // switch without query items matches any query.
        const bool queryMatches = std::all_of(entry.query.begin(), entry.query.end(), [&](const auto &item) {
            return request.queryValues(item.first).contains(item.second);
        });
        // The switch naming the most query items wins; among equals, the one set last.
        if (queryMatches && (!best || entry.query.size() >= best->query.size()))
            best = &entry;
    }
    return best;
}

void Portal::handle(Service service, const QHttpServerRequest &httpRequest, QTcpSocket *socket)
{
    Request request;
    request.service = service;
    request.method = methodName(httpRequest.method());
    request.url = httpRequest.url();
    request.path = request.url.path();
    request.query = decodeItems(request.url.query(QUrl::FullyEncoded).toLatin1());
    request.headers = httpRequest.headers();
    request.body = httpRequest.body();
    // Only url-encoded bodies fill form, and a "; charset=..." suffix still matches; JSON or
    // multipart bodies leave form empty and stay in body.
    if (request.header("Content-Type").toLower().startsWith("application/x-www-form-urlencoded"))
        request.form = decodeItems(request.body);
    // Logging and the signal come before any switch, so dropped, failed and delayed requests are
    // recorded too.
    m_requests.append(request);
    emit requestReceived(request);

    const Switch *entry = findSwitch(request);
    if (!entry) {
        const Reply reply = answer(request);
        auto sendReply = [socket, reply] { send(socket, reply); };
        // This delay is one a service chose for its reply; the socket is the timer's context, so
        // the send is skipped if the socket is gone first.
        if (reply.delayMs <= 0)
            sendReply();
        else if (m_delayRunner)
            m_delayRunner(reply.delayMs, socket, sendReply);
        else
            QTimer::singleShot(reply.delayMs, socket, sendReply);
        return;
    }
    const Failure failure = entry->failure;
    switch (failure.kind) {
    case FailureKind::ServerError:
        send(socket, {500, "text/html; charset=utf-8",
                      "<html><body><h1>500 Internal Server Error</h1></body></html>"});
        break;
    case FailureKind::WrongContentType: {
        // The reply's own delayMs is ignored here and in BrokenBody: switched answers go out at
        // once.
        Reply reply = answer(request);
        reply.contentType = failure.contentType;
        send(socket, reply);
        break;
    }
    case FailureKind::BrokenBody: {
        Reply reply = answer(request);
        // Half the bytes, rounded down (a 9-byte body keeps 4), may split a UTF-8 character;
        // Content-Length is taken from the cut body, so the client gets a complete response with a
        // broken body.
        reply.body.truncate(reply.body.size() / 2);
        send(socket, reply);
        break;
    }
    case FailureKind::DropConnection: {
        // Closed on the next pass of the loop, once the server is done with this request.
        QMetaObject::invokeMethod(
            socket, [socket] { socket->abort(); }, Qt::QueuedConnection);
        break;
    }
    case FailureKind::Delay: {
        // The switch's delayMs replaces the reply's own, and it waits even when no runner is set.
        const Reply reply = answer(request);
        auto sendReply = [socket, reply] { send(socket, reply); };
        if (m_delayRunner)
            m_delayRunner(failure.delayMs, socket, sendReply);
        else
            QTimer::singleShot(failure.delayMs, socket, sendReply);
        break;
    }
    case FailureKind::Custom:
        send(socket, {failure.status, failure.contentType, failure.body});
        break;
    }
}

Portal::Reply Portal::answer(const Request &request)
{
    switch (request.service) {
    case Service::Api:
        return m_api->handle(request);
    case Service::Cache:
        return m_cache->handle(request);
    case Service::Comment:
        return m_comments->handle(request);
    case Service::Points:
        return m_points->handle(request);
    case Service::Web:
        return m_web->handle(request);
    case Service::User:
        return m_users->handle(request);
    case Service::Open:
        return m_open->handle(request);
    case Service::Forum:
        return m_forum->handle(request);
    case Service::Waps:
        return m_walls->waps(request);
    case Service::MoPan:
        return m_walls->mopan(request);
    case Service::Avatar: {
        static const QRegularExpression digits(QStringLiteral("^\\d{1,20}$"));
        if (request.path != "/avatar.php")
            return Reply::refusal(404, "未知请求");
        const QString uid = request.queryValue("uid");
        // An uploaded forum avatar wins over the generated picture, whatever size is asked.
        if (const std::optional<QByteArray> uploaded = m_forum->avatar(uid))
            return {200, "image/jpeg", *uploaded};
        const QString size = request.queryValue("size");
        // "small" gives 48 pixels, "big" 200, and any other or missing size 120.
        const int pixels = size == "small" ? 48 : size == "big" ? 200 : 120;
        // A uid of 1 to 20 digits names its own picture, so the same uid always asks for the same
        // name; anything else, including an empty uid, shares the guest picture.
        const QString name = "avatar-" + (digits.match(uid).hasMatch() ? uid : QStringLiteral("guest"));
        return {200, "image/jpeg",
                m_pictures->picture(name, pixels, pixels, "jpg", PictureFactory::Style::Avatar)};
    }
    default:
        return Reply::refusal(404, "未知请求");
    }
}

void Portal::send(QTcpSocket *socket, const Reply &reply)
{
    // A client that disconnected while a delayed answer waited simply gets nothing.
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    // Content-Length is always sent, even for an empty body, so the client can keep the connection
    // open for the next request.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: keep-alive\r\n\r\n";
    socket->write(head + reply.body);
}
