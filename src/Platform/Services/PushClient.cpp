#include "PushClient.h"

#include "Foundation/DataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

#include <unistd.h>

namespace {
constexpr qint64 maxPayloadBytes = 64 * 1024;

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
} // namespace

QString PushClient::socketPath()
{
    const QString root = QDir(DataFolder::root()).canonicalPath();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = isPrivateFolder(runtime) ? runtime : root;
    // One socket per data folder, so that clients on other data folders do not meet.
    const QByteArray id =
        QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return folder + QStringLiteral("/newsclient-push-") + QString::fromLatin1(id);
}

bool PushClient::deliver(const QString &payloadFile, QString *error)
{
    QFile file(payloadFile);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read %1").arg(payloadFile));
        return false;
    }
    // Read no more than a payload may hold: a device or a pipe reports no size and may not end.
    QByteArray content;
    while (content.size() <= maxPayloadBytes) {
        const QByteArray chunk = file.read(maxPayloadBytes + 1 - content.size());
        if (chunk.isEmpty())
            break;
        content += chunk;
    }
    if (content.size() > maxPayloadBytes) {
        setError(error, QStringLiteral("payload larger than %1 bytes").arg(maxPayloadBytes));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    if (!document.isObject()) {
        setError(error, QStringLiteral("the payload is not a JSON object"));
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(3000)) {
        setError(error, QStringLiteral("no running client: %1").arg(socket.errorString()));
        return false;
    }
    socket.write(document.toJson(QJsonDocument::Compact) + '\n');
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
        setError(error, QStringLiteral("the client refused the payload"));
        return false;
    }
    return true;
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
