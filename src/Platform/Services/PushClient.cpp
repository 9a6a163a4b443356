#include "PushClient.h"

#include "Foundation/DataFolder.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QMutex>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr qint64 maxLineBytes = PushClient::kMaxPayloadBytes + 1; // with its newline
// A payload file may be laid out more loosely than the compact form that is sent.
constexpr qint64 maxFileBytes = 4 * PushClient::kMaxPayloadBytes;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// A descriptor of the data folder kept open for the whole process, so that a socket in it has a short
// name however long the folder's path is. One per folder, never closed: a channel named through it
// must keep meaning the same folder.
int folderDescriptor(const QString &folder)
{
    static QMutex mutex;
    static QHash<QString, int> descriptors;
    const QMutexLocker locker(&mutex);
    auto found = descriptors.find(folder);
    if (found == descriptors.end()) {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        found = descriptors.insert(folder, fd);
    }
    return *found;
}
} // namespace

bool PushClient::peerIsThisUser(qintptr socketDescriptor)
{
    struct ucred credentials
    {
    };
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::geteuid();
}

QString PushClient::socketPath(QString *error)
{
    // A data folder that cannot be made has no channel (never one in "/").
    if (DataFolder::root().isEmpty()) {
        setError(error, QStringLiteral("the data folder cannot be made"));
        return {};
    }
    return channelPath(error);
}

QString PushClient::channelPath(QString *error)
{
    const QString root = QDir(DataFolder::rootPath()).canonicalPath();
    if (root.isEmpty()) {
        setError(error, QStringLiteral("there is no data folder %1").arg(DataFolder::rootPath()));
        return {};
    }
    // The channel lives in the data folder itself: whoever reaches the folder finds its client,
    // whatever the environment of either process says.
    const QString name = QStringLiteral("/newsclient.socket");
    const QString path = root + name;
    if (QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path)))
        return path;
    // Too long for a socket address: the data folder reached through this process's own descriptor
    // of it, a short name that means the same folder in every process.
    const int fd = folderDescriptor(root);
    if (fd < 0) {
        setError(error, QStringLiteral("the data folder %1 cannot be opened").arg(root));
        return {};
    }
    return QStringLiteral("/proc/self/fd/%1").arg(fd) + name;
}

namespace {
// Sends one line over the channel and reads the one-line answer; true when it is "OK".
bool exchange(const QByteArray &line, QString *error, int retryForMs)
{
    // The sender makes nothing: no data folder, no channel, when no client runs.
    const QString noClient = QStringLiteral("no client is running on %1").arg(DataFolder::rootPath());
    QLocalSocket socket;
    const QDeadlineTimer deadline(retryForMs);
    for (;;) {
        const QString path = PushClient::channelPath(nullptr);
        if (!path.isEmpty()) {
            socket.connectToServer(path);
            if (socket.waitForConnected(3000))
                break;
        }
        // A client that is still starting has not opened its channel (or made its folder) yet.
        const bool notYet = path.isEmpty() || socket.error() == QLocalSocket::ServerNotFoundError ||
                            socket.error() == QLocalSocket::ConnectionRefusedError;
        if (!notYet) {
            setError(error, QStringLiteral("the client on %1 cannot be reached: %2")
                                .arg(DataFolder::rootPath(), socket.errorString()));
            return false;
        }
        if (deadline.hasExpired()) {
            setError(error, noClient);
            return false;
        }
        socket.abort();
        QThread::msleep(50);
    }
    // Payloads and arguments go only to a client of this user.
    if (!PushClient::peerIsThisUser(socket.socketDescriptor())) {
        setError(error,
                 QStringLiteral("the channel at %1 belongs to another user").arg(socket.fullServerName()));
        return false;
    }
    socket.write(line);
    if (!socket.waitForBytesWritten(3000)) {
        setError(error, socket.errorString());
        return false;
    }
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(5000)) {
            setError(error, QStringLiteral("the client did not answer"));
            return false;
        }
    }
    if (socket.readLine().trimmed() != "OK") {
        setError(error, QStringLiteral("the client refused it"));
        return false;
    }
    return true;
}

// Reads a payload file: a regular file, or a pipe, FIFO or terminal (/dev/stdin) that is read for a
// few seconds at most. Opening never waits for a writer, and no more than a payload file may hold
// is read from a source that never ends.
bool readPayloadFile(const QString &path, QByteArray &content, QString *error)
{
    constexpr int waitMs = 5000;
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        setError(
            error,
            QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    const QDeadlineTimer deadline(waitMs);
    QString problem;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            content.append(buffer, n);
            if (content.size() > maxFileBytes) {
                problem = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxFileBytes);
                break;
            }
            continue;
        }
        if (n == 0) {
            // The end; a FIFO that nobody writes to ends at once.
            if (content.isEmpty())
                problem = QStringLiteral("%1 is empty (nothing was written to it)").arg(path);
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN) {
            problem =
                QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            break;
        }
        // Open, but nothing written yet: wait for it, for a while.
        pollfd wait{fd, POLLIN, 0};
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || ::poll(&wait, 1, int(left)) == 0) {
            problem = QStringLiteral("%1 sent no end of its payload within %2 seconds")
                          .arg(path)
                          .arg(waitMs / 1000);
            break;
        }
    }
    ::close(fd);
    if (problem.isEmpty())
        return true;
    setError(error, problem);
    return false;
}
} // namespace

bool PushClient::deliver(const QString &payloadFile, QString *error)
{
    QByteArray content;
    if (!readPayloadFile(payloadFile, content, error))
        return false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    if (!document.isObject()) {
        setError(error, QStringLiteral("the payload in %1 is not a JSON object").arg(payloadFile));
        return false;
    }
    // What is sent is the compact form: it is what the client's limit applies to.
    const QByteArray line = document.toJson(QJsonDocument::Compact) + '\n';
    if (line.size() > maxLineBytes) {
        setError(error, QStringLiteral("payload larger than %1 bytes").arg(maxLineBytes - 1));
        return false;
    }
    return exchange(line, error, 0);
}

bool PushClient::activateRunningClient(const QStringList &arguments, QString *error, int waitMs)
{
    const QByteArray line =
        activationPrefix() +
        QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
    if (line.size() > maxLineBytes) {
        setError(error, QStringLiteral("the arguments are too long"));
        return false;
    }
    return exchange(line, error, waitMs);
}

QByteArray PushClient::activationPrefix()
{
    return QByteArrayLiteral("ACTIVATE ");
}

QString PushClient::typeOf(const QVariantMap &payload)
{
    const QVariant type = payload.value(QStringLiteral("NotificationType"));
    if (type.typeId() != QMetaType::QString)
        return QStringLiteral("(none)");
    // A short, printable name only: the type is chosen by the sender.
    QString text = type.toString().left(32);
    for (QChar &c : text)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            c = QLatin1Char('?');
    return text;
}
