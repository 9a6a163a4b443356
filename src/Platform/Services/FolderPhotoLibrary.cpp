/*
 * Lists and decodes pictures under a folder. groups() takes the root and each visible direct
 * sub-folder, and picturesIn() keeps only regular files whose first bytes ImageLoader recognises.
 * Paths are checked with lstat() or opened with O_NOFOLLOW, so links are skipped, not followed.
 * Thumbnails are decoded on the Workers pool and handed back on the main thread, while image()
 * decodes on the calling thread.
 */
#include "FolderPhotoLibrary.h"

#include "Foundation/DataFolder.h"
#include "Foundation/Workers.h"
#include "Network/ImageLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes enough for the header of every common format.
constexpr qint64 kHeaderBytes = 64 * 1024;

enum class Kind { Other, File, Folder };

Kind kindOf(const QString &path)
{
    struct stat info = {};
    // lstat() reports a link itself rather than its target, so a link to a file or folder is Other
    // and is never listed or entered.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return Kind::Other;
    if (S_ISREG(info.st_mode))
        return Kind::File;
    if (S_ISDIR(info.st_mode))
        return Kind::Folder;
    return Kind::Other; // links, FIFOs, devices, sockets
}

// The first bytes of a regular file, opened without following a link and without blocking.
QByteArray headerOf(const QString &path)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO that took the path's place after kindOf().
    // fstat() on the descriptor then checks the very file that will be read.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray data;
    struct stat info = {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_size <= FolderPhotoLibrary::kMaximumFileBytes) {
        data.resize(kHeaderBytes);
        // One read of at most kHeaderBytes. An error or end of file leaves the data empty, which
        // looksLikePicture() treats as not a picture.
        const ssize_t got = ::read(fd, data.data(), size_t(data.size()));
        data.resize(got > 0 ? qsizetype(got) : 0);
    }
    ::close(fd);
    return data;
}

bool looksLikePicture(const QString &path)
{
    const QByteArray header = headerOf(path);
    if (header.isEmpty())
        return false;
    // The formats the picker decodes (ImageLoader::decode()): web pictures only.
    return ImageLoader::declaredSize(header).isValid();
}

QStringList visibleEntries(const QString &folder)
{
    QDir dir(folder);
    QStringList names = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    // Entries with a leading dot are removed here. QDir::System lets links and special files
    // through, and kindOf() rejects them afterwards.
    names.removeIf([](const QString &name) { return name.startsWith(u'.'); });
    return names;
}

QImage decodeFile(const QString &path, int maxSide)
{
    QByteArray bytes;
    if (DataFolder::readRegularFile(path, FolderPhotoLibrary::kMaximumFileBytes, bytes,
                                    DataFolder::Owner::Anyone) != DataFolder::ReadStatus::Read)
        return {};
    return ImageLoader::decode(bytes, maxSide > 0 ? QSize(maxSide, maxSide) : QSize());
}

} // namespace

FolderPhotoLibrary::FolderPhotoLibrary(const QString &folder) : m_folder(folder) {}

QString FolderPhotoLibrary::folder() const
{
    if (!m_folder.isEmpty())
        return m_folder;
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QStringList FolderPhotoLibrary::picturesIn(const QString &folder)
{
    QStringList pictures;
    for (const QString &name : visibleEntries(folder)) {
        const QString path = QDir(folder).filePath(name);
        if (kindOf(path) == Kind::File && looksLikePicture(path))
            pictures << path;
    }
    return pictures;
}

QList<PhotoLibrary::Group> FolderPhotoLibrary::groups()
{
    const QString root = folder();
    QList<Group> groups;
    // An unset pictures location, or a root that is a link or not a folder, gives no groups.
    if (root.isEmpty() || kindOf(root) != Kind::Folder)
        return groups;
    const QStringList own = picturesIn(root);
    // The root's group comes first and is named after its last path component; sub-folders follow
    // in name order, and those with no pictures are left out.
    if (!own.isEmpty())
        groups.append({QDir(root).dirName(), own});
    for (const QString &name : visibleEntries(root)) {
        const QString path = QDir(root).filePath(name);
        if (kindOf(path) != Kind::Folder)
            continue;
        const QStringList pictures = picturesIn(path);
        if (!pictures.isEmpty())
            groups.append({name, pictures});
    }
    return groups;
}

void FolderPhotoLibrary::requestThumbnail(const QString &asset, int side, QObject *context,
                                          ImageCompletion completion)
{
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    Workers::pool()->start([asset, side, hasContext, guard, completion] {
        const QImage picture = decodeFile(asset, side);
        // Handed back through the application object, which outlives every request; the guard is
        // read on the main thread only.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [picture, hasContext, guard, completion] {
                // A context that was given and has since been destroyed silences the answer; with
                // no context given, only a missing completion does.
                if ((hasContext && !guard) || !completion)
                    return;
                completion(picture);
            },
            Qt::QueuedConnection);
    });
}

QImage FolderPhotoLibrary::image(const QString &asset, int maxSide)
{
    return decodeFile(asset, maxSide);
}
