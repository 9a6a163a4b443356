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

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr qint64 maxLineBytes = PushClient::kMaxPayloadBytes + 1; // with its newline
// A payload file may be laid out more loosely than the compact form that is sent.
constexpr qint64 maxFileBytes = 4 * PushClient::kMaxPayloadBytes;

bool isPrivateFolder(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir() || info.ownerId() != uint(::geteuid()))
        return false;
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return (info.permissions() & others) == 0;
}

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
    const QString root = QDir(DataFolder::root()).canonicalPath();
    // A data folder that cannot be made has no channel (never one in "/").
    if (root.isEmpty()) {
        setError(error, QStringLiteral("the data folder cannot be made"));
        return {};
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = isPrivateFolder(runtime) ? runtime : root;
    // One socket per data folder, so that clients on other data folders do not meet.
    const QString id = QString::fromLatin1(
        QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    const QString path = folder + QStringLiteral("/newsclient-push-") + id;
    if (QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path)))
        return path;
    // Too long for a socket address: a short name in a private folder of this user.
    const QString shortFolder = QDir::tempPath() + QStringLiteral("/newsclient-%1").arg(::geteuid());
    ::mkdir(QFile::encodeName(shortFolder).constData(), 0700);
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(shortFolder).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::geteuid() && (info.st_mode & 0077) == 0)
        return shortFolder + QStringLiteral("/p-") + id;
    // Another user's folder (or anything else) of that name is never used: the data folder itself,
    // private to this user, through a short name of this process's own.
    const int fd = folderDescriptor(root);
    if (fd < 0) {
        setError(error, QStringLiteral("no socket name short enough: %1 is not this user's private "
                                       "folder and the data folder cannot be opened")
                            .arg(shortFolder));
        return {};
    }
    return QStringLiteral("/proc/self/fd/%1/newsclient-push-%2").arg(fd).arg(id);
}

namespace {
// Sends one line over the channel and reads the one-line answer; true when it is "OK".
bool exchange(const QByteArray &line, QString *error, int retryForMs)
{
    const QString path = PushClient::socketPath(error);
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    const QDeadlineTimer deadline(retryForMs);
    for (;;) {
        socket.connectToServer(path);
        if (socket.waitForConnected(3000))
            break;
        // A client that is still starting has not opened its channel yet.
        const bool notYet = socket.error() == QLocalSocket::ServerNotFoundError ||
                            socket.error() == QLocalSocket::ConnectionRefusedError;
        if (!notYet || deadline.hasExpired()) {
            setError(error, QStringLiteral("no running client: %1").arg(socket.errorString()));
            return false;
        }
        socket.abort();
        QThread::msleep(50);
    }
    // Payloads and arguments go only to a client of this user.
    if (!PushClient::peerIsThisUser(socket.socketDescriptor())) {
        setError(error, QStringLiteral("the channel at %1 belongs to another user").arg(path));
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
} // namespace

bool PushClient::deliver(const QString &payloadFile, QString *error)
{
    QFile file(payloadFile);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read %1").arg(payloadFile));
        return false;
    }
    // Read no more than a payload file may hold: a device or a pipe reports no size and may not end.
    // The file may be laid out more loosely than what is sent, which is checked below.
    QByteArray content;
    while (content.size() <= maxFileBytes) {
        const QByteArray chunk = file.read(maxFileBytes + 1 - content.size());
        if (chunk.isEmpty())
            break;
        content += chunk;
    }
    if (content.size() > maxFileBytes) {
        setError(error, QStringLiteral("payload file larger than %1 bytes").arg(maxFileBytes));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    if (!document.isObject()) {
        setError(error, QStringLiteral("the payload is not a JSON object"));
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
