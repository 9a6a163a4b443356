#include "FolderPhotoAlbum.h"

#include "Foundation/DebugLog.h"
#include "Foundation/FileWriting.h"
#include "Foundation/Workers.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMetaObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThreadPool>

#include <atomic>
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

const QString kTemporaryPrefix = QStringLiteral(".album-");
// A temporary file this old is left over from a save that never ended (the client stopped in the
// middle of it); a save in progress takes seconds.
constexpr qint64 kStaleTemporarySeconds = 60 * 60;

std::atomic<int> &linkFault()
{
    static std::atomic<int> code{0};
    return code;
}

int linkFile(const QByteArray &from, const QByteArray &to)
{
    if (const int code = linkFault().load()) {
        errno = code;
        return -1;
    }
    return ::link(from.constData(), to.constData());
}

// A new file that must not exist yet, with the mode the umask leaves of 0666 (as any file the reader
// saves); -1 with errno set when it cannot be made.
int createExclusive(const QByteArray &path)
{
    int fd;
    do {
        fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool writeAndSync(int fd, const QByteArray &data)
{
    const bool ok = FileWriting::writeAll(fd, data) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// Removes the album's own temporary files that an earlier save left behind: regular files of this
// user, named as the album names them, unchanged for kStaleTemporarySeconds.
void removeStaleTemporaries(const QString &folder)
{
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({kTemporaryPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QString &name : names) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat info
        {
        };
        if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid() &&
            now - qint64(info.st_mtime) > kStaleTemporarySeconds)
            ::unlink(path.constData());
    }
}

// A new hidden temporary file in the folder; -1 when none can be made.
int createTemporary(const QString &folder, QByteArray &path)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = kTemporaryPrefix;
        for (int i = 0; i < 8; ++i)
            name += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
        path = QFile::encodeName(QDir(folder).filePath(name));
        const int fd = createExclusive(path);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Gives the written temporary file its name: a hard link, which never replaces a file. On a file
// system without hard links (vfat, exFAT, some network mounts) the name is taken by an exclusive
// create, and the temporary file is renamed over that empty file of its own. 0 when named, otherwise
// the error (EEXIST: the name is taken).
int giveName(const QByteArray &temporary, const QByteArray &path, bool &linksWork)
{
    if (linksWork) {
        if (linkFile(temporary, path) == 0)
            return 0;
        if (errno == EEXIST)
            return EEXIST;
        linksWork = false;
    }
    const int placeholder = createExclusive(path);
    if (placeholder < 0)
        return errno;
    ::close(placeholder);
    if (::rename(temporary.constData(), path.constData()) == 0)
        return 0;
    const int code = errno;
    ::unlink(path.constData());
    return code == EEXIST ? EIO : code;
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
    Workers::pool()->start([target, image, originalBytes, hasContext, guard, receiver,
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
    if (!QDir().mkpath(folder))
        return fail(error, "the folder cannot be made");
    removeStaleTemporaries(folder);
    // Written and synced under a hidden name first, so that a picture is never seen half written.
    QByteArray temporary;
    const int fd = createTemporary(folder, temporary);
    if (fd < 0)
        return fail(error, "the folder cannot be written");
    if (!writeAndSync(fd, data)) {
        ::unlink(temporary.constData());
        return fail(error, "the picture cannot be written");
    }
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd_HHmmsszzz"));
    bool linksWork = true;
    QString saved;
    // A taken name moves on to the next number.
    for (int n = 1; n <= 1000; ++n) {
        const QString path = QDir(folder).filePath(
            QStringLiteral("IMG_%1_%2.%3").arg(stamp).arg(n).arg(QString::fromLatin1(format)));
        const int result = giveName(temporary, QFile::encodeName(path), linksWork);
        if (result == 0)
            saved = path;
        if (result != EEXIST)
            break;
    }
    // After a link, or when no name was given, the temporary name goes; a rename took it already.
    if (saved.isEmpty() || linksWork)
        ::unlink(temporary.constData());
    if (saved.isEmpty())
        return fail(error, "the picture cannot be named");
    return saved;
}

void FolderPhotoAlbum::refuseLinksForTesting(int errorCode)
{
    linkFault().store(errorCode);
}
