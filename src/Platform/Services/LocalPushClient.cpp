/*
 * Runs the receiving end of the local push channel. listen opens a QLocalServer at
 * PushClient::socketPath, first moving aside any entry there that is not a socket and refusing a
 * socket that a live process still answers on. acceptConnections keeps only peers of this user and
 * aborts each after five seconds. readPayload reads one line, answers OK or ERR and disconnects;
 * it then either hands activation arguments on or emits a JSON object as a notification. start and
 * registerForRemoteNotifications both call listen, which does nothing more once listening.
 */
#include "LocalPushClient.h"

#include "Foundation/DataFolder.h"
#include "Foundation/DebugLog.h"
#include "Foundation/Scheduler.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>

#include <sys/stat.h>

namespace {
constexpr qint64 maxPayloadBytes = PushClient::kMaxPayloadBytes;
// 32 bytes, filled as eight 32-bit random words.
constexpr int tokenBytes = 32;
constexpr qint64 connectionTimeoutMs = 5000;

QString tokenFile()
{
    return DataFolder::filePath(DataFolder::ClientFile::PushToken);
}

void answer(QLocalSocket *socket, const QByteArray &reply)
{
    socket->write(reply + '\n');
    // disconnectFromServer lets the written reply go out before the connection closes.
    socket->disconnectFromServer();
}
} // namespace

LocalPushClient::LocalPushClient(QObject *parent) : PushClient(parent) {}

LocalPushClient::~LocalPushClient()
{
    if (m_server)
        m_server->close();
}

QByteArray LocalPushClient::deviceToken()
{
    QByteArray stored;
    const DataFolder::ReadStatus status = DataFolder::readRegularFile(tokenFile(), tokenBytes, stored);
    // Only a file read with exactly 32 bytes is reused; a missing, unreadable or shorter one is
    // replaced by a new token.
    if (status == DataFolder::ReadStatus::Read && stored.size() == tokenBytes)
        return stored;
    QByteArray token(tokenBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(token.data()), tokenBytes / 4);
    // When the write fails the token is still returned, but the next call makes a different one.
    if (!DataFolder::writeFileAtomically(tokenFile(), token))
        DebugLog::line(lcServices(), QStringLiteral("push: the device token could not be stored"));
    return token;
}

bool LocalPushClient::isListening() const
{
    return m_server && m_server->isListening();
}

void LocalPushClient::start(const QString &appKey)
{
    Q_UNUSED(appKey) // the local channel needs no key
    QString error;
    if (!listen(&error))
        DebugLog::line(lcServices(), QStringLiteral("push: %1").arg(error));
}

bool LocalPushClient::listen(QString *error)
{
    // A second call, from start or from registration, keeps the open server.
    if (isListening())
        return true;
    if (!m_server) {
        m_server = new QLocalServer(this);
        // UserAccessOption restricts the socket file to this user.
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &LocalPushClient::acceptConnections);
    }
    QString why;
    const QString path = socketPath(&why);
    if (path.isEmpty()) {
        *error = QStringLiteral("no push channel: %1").arg(why);
        return false;
    }
    // Anything else under the channel's name (a folder, a file, a link) would keep the channel shut
    // for every run: it is moved aside, and said so.
    struct stat entry
    {
    };
    // lstat does not follow links, so a symbolic link also counts as no socket.
    if (::lstat(QFile::encodeName(path).constData(), &entry) == 0 && !S_ISSOCK(entry.st_mode)) {
        const QString aside = DataFolder::setAside(path, QStringLiteral("not-a-socket"));
        if (aside.isEmpty()) {
            *error = QStringLiteral("%1 is no socket and cannot be moved aside").arg(path);
            qCWarning(lcServices).noquote() << QStringLiteral("push: no push channel: %1").arg(*error);
            return false;
        }
        qCWarning(lcServices).noquote()
            << QStringLiteral("push: %1 was no socket; moved aside to %2").arg(path, aside);
    }
    // Listening replaces a socket file that is already there, so look first whose it is.
    if (QFileInfo::exists(path)) {
        QLocalSocket probe;
        probe.connectToServer(path);
        // A connection within 500 ms means a live client owns the socket; the peer's user only
        // changes the message.
        if (probe.waitForConnected(500)) {
            *error = peerIsThisUser(probe.socketDescriptor())
                         ? QStringLiteral("another client already receives the payloads of this data folder")
                         : QStringLiteral("another user listens at %1").arg(path);
            return false;
        }
        // Left behind by a client that ended without closing it.
        QLocalServer::removeServer(path);
    }
    if (m_server->listen(path))
        return true;
    *error = QStringLiteral("cannot open the push channel: %1").arg(m_server->errorString());
    return false;
}

void LocalPushClient::acceptConnections()
{
    // Drains every pending connection, not just the first.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Each socket frees itself once disconnected, including after answer() closes it.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket->socketDescriptor())) {
            DebugLog::line(lcServices(), QStringLiteral("push: refused a connection of another user"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readPayload(socket); });
        // A connection that never sends a whole line is aborted after connectionTimeoutMs.
        Scheduler::after(
            connectionTimeoutMs,
            [socket] {
                socket->abort();
                socket->deleteLater();
            },
            socket);
        // Data that arrived before readyRead was connected is read now.
        if (socket->bytesAvailable() > 0)
            readPayload(socket);
    }
}

void LocalPushClient::readPayload(QLocalSocket *socket)
{
    // An answered socket is no longer connected, so anything after its first line is ignored.
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    if (!socket->canReadLine()) {
        // A partial line waits for more, unless it already exceeds the payload limit without a
        // newline.
        if (socket->bytesAvailable() > maxPayloadBytes) {
            DebugLog::line(lcServices(), QStringLiteral("push: payload rejected (too large)"));
            answer(socket, "ERR");
        }
        return;
    }
    const QByteArray line = socket->readLine(maxPayloadBytes + 2);
    // Lines with the activation prefix come from a second start of the application, not from a
    // push sender.
    if (line.startsWith(activationPrefix())) {
        const QJsonDocument arguments = QJsonDocument::fromJson(line.mid(activationPrefix().size()));
        if (!arguments.isArray()) {
            answer(socket, "ERR");
            return;
        }
        answer(socket, "OK");
        QStringList list;
        for (const QJsonValue &argument : arguments.array())
            list << argument.toString();
        DebugLog::line(lcServices(), QStringLiteral("push: a second start handed over its arguments"));
        emit activationRequested(list);
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject()) {
        DebugLog::line(lcServices(), QStringLiteral("push: payload rejected (not a JSON object)"));
        answer(socket, "ERR");
        return;
    }
    // The reply goes out before the signal, so the sender's wait does not include the handlers'
    // work.
    answer(socket, "OK");
    const QVariantMap payload = document.object().toVariantMap();
    DebugLog::line(lcServices(), QStringLiteral("push: payload received (%1)").arg(typeOf(payload)));
    emit didReceiveRemoteNotification(payload);
}

void LocalPushClient::registerForRemoteNotifications(NotificationTypes types,
                                                     const QList<NotificationCategory> &categories)
{
    // Kept only for the registeredTypes and registeredCategories accessors.
    m_types = types;
    m_categories = categories;
    QString error;
    const bool listening = listen(&error);
    // The result of listen is captured now and emitted through Scheduler::async; on success the
    // device token is read, or made, at that point.
    Scheduler::async(
        [this, listening, error] {
            if (listening)
                emit didRegisterForRemoteNotifications(deviceToken());
            else
                emit didFailToRegisterForRemoteNotifications(error);
        },
        this);
}

void LocalPushClient::registerDeviceToken(const QByteArray &token)
{
    Q_UNUSED(token)
}

void LocalPushClient::setAlias(const QString &alias, const QString &type)
{
    Q_UNUSED(alias)
    DebugLog::line(lcServices(), QStringLiteral("push: alias of type %1 set").arg(type));
}

void LocalPushClient::removeAlias(const QString &alias, const QString &type)
{
    Q_UNUSED(alias)
    DebugLog::line(lcServices(), QStringLiteral("push: alias of type %1 removed").arg(type));
}

void LocalPushClient::handleRemoteNotification(const QVariantMap &payload)
{
    DebugLog::line(lcServices(), QStringLiteral("push: receipt (%1)").arg(typeOf(payload)));
}

void LocalPushClient::reportClick(const QVariantMap &payload)
{
    DebugLog::line(lcServices(), QStringLiteral("push: opened (%1)").arg(typeOf(payload)));
}

void LocalPushClient::setAutoAlert(bool enabled)
{
    // The client shows no alert of its own on Linux; the setting is kept for the caller.
    m_autoAlert = enabled;
}
