#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QHttpServerRequest;
class QTcpSocket;
class PortalServer;
class SampleData;
class PictureFactory;
class ApiService;
class CacheService;
class CommentService;
class OpenService;
class ForumService;
class OfferWallService;
class PointsService;
class UserService;
class WebService;

// A local stand-in of the portal's services: one HTTP server per service on its own loopback port,
// serving the sample data of tools/portal/data. Tests start it in-process (start(0) picks free ports),
// switch failures on per request path and read back what the client sent.
class Portal : public QObject
{
    Q_OBJECT
public:
    enum class Service {
        Api,
        Cache,
        Comment,
        Points,
        User,
        Open,
        Forum,
        Avatar,
        Web,
        Waps,
        MoPan,
    };
    static constexpr int ServiceCount = 11;

    // What a failure switch does to the requests it matches.
    enum class FailureKind {
        ServerError,      // status 500 with a short HTML body, the request is not handled
        WrongContentType, // the normal answer labelled "text/javascript"
        BrokenBody,       // the normal answer cut in half
        DropConnection,   // the connection is closed without an answer, the request is not handled
        Delay,            // the normal answer after delayMs milliseconds
        Custom,           // body, contentType and status as given, the request is not handled
    };

    struct Failure
    {
        FailureKind kind = FailureKind::ServerError;
        int delayMs = 0;
        int status = 200;
        QByteArray contentType;
        QByteArray body;

        static Failure serverError() { return {FailureKind::ServerError, 0, 500, "text/html", {}}; }
        static Failure wrongContentType()
        {
            return {FailureKind::WrongContentType, 0, 200, "text/javascript", {}};
        }
        static Failure brokenBody() { return {FailureKind::BrokenBody, 0, 200, {}, {}}; }
        static Failure dropConnection() { return {FailureKind::DropConnection, 0, 0, {}, {}}; }
        static Failure delay(int ms) { return {FailureKind::Delay, ms, 200, {}, {}}; }
        static Failure custom(const QByteArray &body, const QByteArray &contentType = "application/json",
                              int status = 200)
        {
            return {FailureKind::Custom, 0, status, contentType, body};
        }
        // The file's bytes as the answer (e.g. one of dataPath("malformed/...")); an unreadable file
        // gives an empty body.
        static Failure file(const QString &path, const QByteArray &contentType = "application/json",
                            int status = 200);
    };

    // One request as the portal received it.
    struct Request
    {
        using Items = QList<QPair<QString, QString>>;

        Service service = Service::Api;
        QByteArray method; // "GET", "POST", ...
        QUrl url;          // as received (path and encoded query)
        QString path;      // decoded path, e.g. "/app/"
        Items query;       // decoded query items in order, repeats kept
        QList<QPair<QByteArray, QByteArray>> headers;
        Items form;      // decoded fields of an url-encoded body
        QByteArray body; // the raw body

        bool hasQuery(const QString &name) const;
        QString queryValue(const QString &name) const; // first value, "" when absent
        QStringList queryValues(const QString &name) const;
        bool hasForm(const QString &name) const;
        QString formValue(const QString &name) const;
        QByteArray header(const QByteArray &name) const; // case-insensitive, "" when absent
    };

    // An answer of a service.
    struct Reply
    {
        int status = 200;
        QByteArray contentType = "application/json; charset=utf-8";
        QByteArray body;
        int delayMs = 0; // sent this many milliseconds later (a slow answer)

        static Reply json(const QJsonValue &value, int status = 200);
        static Reply html(const QString &text, int status = 200);
        // {"code": 0, "msg": message} with the status, for requests a service refuses.
        static Reply refusal(int status, const QString &message);
    };

    explicit Portal(QObject *parent = nullptr);
    ~Portal() override;

    // Listens on 127.0.0.1, basePort + 0..10 in the order of Service; 0 picks free ports.
    // Answers false (and listens nowhere) when a port cannot be taken or the data cannot be read.
    bool start(quint16 basePort = 0);
    void stop();
    bool isRunning() const;

    quint16 port(Service service) const;
    // "http://127.0.0.1:<port>", without a trailing slash.
    QString baseUrl(Service service) const;
    static QString serviceName(Service service);

    // The sample data folder, and a path inside it.
    static QString dataDir();
    static QString dataPath(const QString &relative);

    // Failure switches. The key is a path ("/app/"), optionally with query items that must all be
    // present with these values ("/app/?class=indextitle"), optionally as an absolute URL to name
    // one service ("http://127.0.0.1:8802/app/?class=indextitle"). Setting a key again replaces it.
    void setFailure(const QString &path, Failure failure);
    void clearFailure(const QString &path);
    void clearFailures();

    // Runs the send of a delayed answer (Failure::delay) after ms. The default is a real timer; a client
    // that runs on a clock of its own (the screenshot tour on virtual time) hands the delay to that
    // clock, so a slow service costs no real time. The send does nothing once context is gone.
    using DelayRunner = std::function<void(int ms, QObject *context, std::function<void()> send)>;
    void setDelayRunner(DelayRunner runner);

    // Every request received since start or the last clearRequests(), oldest first.
    const QList<Request> &requests() const;
    QList<Request> requests(Service service, const QString &path = QString()) const;
    void clearRequests();

    // Sample state that tests may want to set.
    void setPoints(const QString &uid, int points);
    int points(const QString &uid) const;
    // The key of the exchange orders' "sign" (32 bytes); until set, every exchange is refused.
    void setExchangeKey(const QByteArray &key);
    // Sets the exchange key from a file holding the 32 bytes (a final line end left out), the file the
    // run script shares with the client. False, with the key unchanged and the fault's kind in *fault,
    // when the file is missing, not a regular file or not 32 bytes; the key is never printed.
    bool loadExchangeKeyFile(const QString &path, QString *fault = nullptr);
    // Counts handed out (once) by the next message-count request of that user.
    void addPendingMessages(const QString &uid, int orderMessages, int taskMessages);
    // The own account a QQ account is bound to at the open service; empty when none.
    QString boundAccount(const QString &qqKey) const;

signals:
    // Emitted after a request was recorded, before it is answered.
    void requestReceived(const Portal::Request &request);

private:
    struct Switch
    {
        QString key;
        int port = 0; // 0: any service
        QString path;
        Request::Items query;
        Failure failure;
    };

    void handle(Service service, const QHttpServerRequest &request, QTcpSocket *socket);
    Reply answer(const Request &request);
    const Switch *findSwitch(const Request &request) const;
    static void send(QTcpSocket *socket, const Reply &reply);

    std::vector<std::unique_ptr<PortalServer>> m_servers;
    QList<quint16> m_ports;
    QList<Request> m_requests;
    QList<Switch> m_switches;
    std::unique_ptr<SampleData> m_data;
    std::unique_ptr<PictureFactory> m_pictures;
    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<CacheService> m_cache;
    std::unique_ptr<CommentService> m_comments;
    std::unique_ptr<PointsService> m_points;
    std::unique_ptr<WebService> m_web;
    DelayRunner m_delayRunner;
    std::unique_ptr<UserService> m_users;
    std::unique_ptr<OpenService> m_open;
    std::unique_ptr<ForumService> m_forum;
    std::unique_ptr<OfferWallService> m_walls;
};
