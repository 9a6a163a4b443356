#include "FolderPhotoAlbum.h"

#include "Foundation/DebugLog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QImageReader>
#include <QMetaObject>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The format of picture bytes when it is one the album keeps as it is; empty otherwise.
QByteArray keptFormat(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format == "jpeg" || format == "jpg")
        return "jpg";
    if (format == "png" || format == "gif" || format == "webp")
        return format;
    return {};
}

QString fail(QString *error, const char *reason)
{
    if (error)
        *error = QString::fromLatin1(reason);
    return {};
}

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return ::fsync(fd) == 0;
}
} // namespace

FolderPhotoAlbum::FolderPhotoAlbum(const QString &folder) : m_folder(folder) {}

QString FolderPhotoAlbum::folder() const
{
    if (!m_folder.isEmpty())
        return m_folder;
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        pictures = QDir::home().filePath(QStringLiteral("Pictures"));
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("newsclient");
    return QDir(pictures).filePath(name);
}

void FolderPhotoAlbum::save(const QImage &image, const QByteArray &originalBytes, QObject *context,
                            Completion completion)
{
    const QString target = folder();
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    QObject *receiver = QCoreApplication::instance();
    QThreadPool::globalInstance()->start([target, image, originalBytes, hasContext, guard, receiver,
                                          completion = std::move(completion)]() mutable {
        QString error;
        const QString path = write(target, image, originalBytes, &error);
        if (!receiver)
            return;
        QMetaObject::invokeMethod(
            receiver,
            [path, error, hasContext, guard, completion = std::move(completion)] {
                if (path.isEmpty())
                    DebugLog::line(lcServices(), QStringLiteral("photo album: ") + error);
                if ((hasContext && !guard) || !completion)
                    return;
                completion(!path.isEmpty(), path);
            },
            Qt::QueuedConnection);
    });
}

QString FolderPhotoAlbum::write(const QString &folder, const QImage &image, const QByteArray &originalBytes,
                                QString *error)
{
    QByteArray format = keptFormat(originalBytes);
    QByteArray data = originalBytes;
    if (format.isEmpty()) {
        if (image.isNull()) {
            return fail(error, "nothing to save");
        }
        format = "png";
        data.clear();
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            return fail(error, "the picture cannot be encoded");
        }
    }
    if (!QDir().mkpath(folder)) {
        return fail(error, "the folder cannot be made");
        return {};
    }
    QByteArray temporary = QDir(folder).filePath(QStringLiteral(".album-XXXXXX")).toLocal8Bit();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return fail(error, "the folder cannot be written");
        return {};
    }
    const bool written = writeAll(fd, data);
    ::close(fd);
    QString saved;
    if (written) {
        const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd_HHmmsszzz"));
        // link() never replaces a file: a taken name moves on to the next number.
        for (int n = 1; n <= 1000 && saved.isEmpty(); ++n) {
            const QString name =
                QStringLiteral("IMG_%1_%2.%3").arg(stamp).arg(n).arg(QString::fromLatin1(format));
            const QString path = QDir(folder).filePath(name);
            if (::link(temporary.constData(), path.toLocal8Bit().constData()) == 0)
                saved = path;
            else if (errno != EEXIST)
                break;
        }
    }
    ::unlink(temporary.constData());
    if (saved.isEmpty())
        *error = QStringLiteral("the picture cannot be written");
    return saved;
}
