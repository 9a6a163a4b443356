#include "ImageDiskCache.h"

#include "Foundation/DataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Ending of every entry's name; other files of the folder are none of the cache's business.
const QString kEntrySuffix = QStringLiteral(".img");

struct Entry
{
    QString path;
    qint64 bytes = 0;
    qint64 usedAt = 0;
};

// The regular files of the folder that are entries.
QList<Entry> entries(const QString &folder)
{
    QList<Entry> found;
    if (folder.isEmpty())
        return found;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QLatin1Char('*') + kEntrySuffix}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString &name : names) {
        struct stat info
        {
        };
        const QString path = dir.filePath(name);
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode))
            found.append({path, qint64(info.st_size),
                          qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec});
    }
    return found;
}
} // namespace

void ImageDiskCache::setFolder(const QString &folder)
{
    m_folder = folder;
    m_size = -1;
}

void ImageDiskCache::setCapacity(qint64 bytes)
{
    m_capacity = bytes;
    if (!m_folder.isEmpty() && size() > m_capacity)
        shrinkTo(m_capacity);
}

qint64 ImageDiskCache::size() const
{
    if (m_size < 0) {
        m_size = 0;
        for (const Entry &entry : entries(m_folder))
            m_size += entry.bytes;
    }
    return m_size;
}

QString ImageDiskCache::entryPath(const QUrl &url) const
{
    // The address without what never changes the picture (a password, a fragment).
    const QByteArray key = url.adjusted(QUrl::RemovePassword | QUrl::RemoveFragment).toEncoded();
    return m_folder + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(40)) +
           kEntrySuffix;
}

ImageDiskCache::Read ImageDiskCache::readEntry(const QString &path, qint64 maxBytes, QByteArray &bytes)
{
    bytes.clear();
    DataFolder::ReadStatus status = DataFolder::ReadStatus::Read;
    const int fd = DataFolder::openRegularFile(path, O_RDONLY, &status);
    if (fd < 0)
        return status == DataFolder::ReadStatus::Failed ? Read::Damaged : Read::Missing;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Read::Damaged;
    }
    // Its size is known before a byte is read: an oversized entry (a sparse file of gigabytes) costs
    // no reading and no memory.
    if (file.size() > maxBytes)
        return Read::Damaged;
    // Marks the entry as used now, so that it is among the last to go.
    ::futimens(fd, nullptr);
    bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes || file.error() != QFileDevice::NoError) {
        bytes.clear();
        return Read::Damaged;
    }
    return Read::Found;
}

QByteArray ImageDiskCache::data(const QUrl &url, qint64 maxBytes) const
{
    QByteArray bytes;
    if (m_folder.isEmpty() || readEntry(entryPath(url), maxBytes, bytes) != Read::Found)
        return {};
    return bytes;
}

void ImageDiskCache::insert(const QUrl &url, const QByteArray &bytes)
{
    if (m_folder.isEmpty() || bytes.size() > m_capacity)
        return;
    const QString path = entryPath(url);
    struct stat before
    {
    };
    const bool replaced =
        ::lstat(QFile::encodeName(path).constData(), &before) == 0 && S_ISREG(before.st_mode);
    if (size() + bytes.size() > m_capacity)
        shrinkTo(m_capacity - bytes.size());
    // A copy that can be fetched again: not waited for on the disk.
    if (!DataFolder::writeFileAtomically(path, bytes, false))
        return;
    m_size += bytes.size() - (replaced ? qint64(before.st_size) : 0);
}

void ImageDiskCache::remove(const QUrl &url)
{
    if (m_folder.isEmpty())
        return;
    const QString path = entryPath(url);
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::unlink(QFile::encodeName(path).constData()) == 0 && m_size >= 0)
        m_size -= info.st_size;
}

void ImageDiskCache::clear()
{
    for (const Entry &entry : entries(m_folder))
        ::unlink(QFile::encodeName(entry.path).constData());
    m_size = -1;
}

void ImageDiskCache::shrinkTo(qint64 bytes)
{
    // Down to nine tenths of the goal, so that the next few pictures do not each start a new round.
    const qint64 goal = std::max<qint64>(0, bytes - m_capacity / 10);
    QList<Entry> found = entries(m_folder);
    std::sort(found.begin(), found.end(), [](const Entry &a, const Entry &b) { return a.usedAt < b.usedAt; });
    qint64 total = 0;
    for (const Entry &entry : std::as_const(found))
        total += entry.bytes;
    for (const Entry &entry : std::as_const(found)) {
        if (total <= goal)
            break;
        if (::unlink(QFile::encodeName(entry.path).constData()) == 0)
            total -= entry.bytes;
    }
    m_size = total;
}
