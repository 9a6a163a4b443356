#include "DataFolder.h"

#include "FileWriting.h"
#include "Scheduler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString &overrideRoot()
{
    static QString root;
    return root;
}

struct WriteFault
{
    int errorCode = 0;
    qint64 bytesBefore = 0;
};

WriteFault &writeFault()
{
    static WriteFault fault;
    return fault;
}

// Makes a folder below a checked one with mode 0700; one that exists keeps its mode.
QString ensureDir(const QString &path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno == ENOENT) {
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return path;
}

int openNoFollow(const QString &path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The ending of the temporary copy an atomic write makes ("<name>.newsclient-XXXXXX", see
// writeFileAtomically()): a name only the client uses, so that its clean-up never takes a file of the
// reader's ("defaults.plist.backup").
const QString kTemporaryInfix = QStringLiteral(".newsclient-");

bool isTemporaryCopyOf(const QString &fileName, const QString &name)
{
    static const QRegularExpression suffix(QStringLiteral("^[A-Za-z0-9]{6}$"));
    const QString prefix = name + kTemporaryInfix;
    return fileName.size() == prefix.size() + 6 && fileName.startsWith(prefix) &&
           suffix.match(QStringView(fileName).mid(prefix.size())).hasMatch();
}

// What the client's mark in a data folder says (see DataFolder::isOwnFolder()).
const QByteArray kMadeMark = QByteArrayLiteral("made by newsclient\n");
const QByteArray kGivenMark = QByteArrayLiteral("given to newsclient\n");

void removeTemporaryCopies(const QDir &folder, const std::function<bool(const QString &)> &isCopy)
{
    const QStringList names = folder.entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString &name : names) {
        if (isCopy(name) && DataFolder::isRegularFile(folder.filePath(name)))
            QFile::remove(folder.filePath(name));
    }
}
} // namespace

QString DataFolder::rootPath()
{
    if (!overrideRoot().isEmpty())
        return overrideRoot();
    const QString env = qEnvironmentVariable("NEWSCLIENT_DATA_DIR");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QList<DataFolder::ClientFile> DataFolder::clientFiles()
{
    return {ClientFile::FolderMark,      ClientFile::InstanceLock,      ClientFile::DeviceIdentifiers,
            ClientFile::PushToken,       ClientFile::AnalyticsLog,      ClientFile::PreviousAnalyticsLog,
            ClientFile::UserDefaults,    ClientFile::UserArchive,       ClientFile::TokenNote,
            ClientFile::LaunchImage,     ClientFile::SavedTalents,      ClientFile::OfflineCache,
            ClientFile::OfflineCacheLog, ClientFile::OfflineCacheIndex, ClientFile::OfflineCacheErasure};
}

QString DataFolder::relativePath(ClientFile file)
{
    switch (file) {
    case ClientFile::FolderMark:
        return QStringLiteral("newsclient.folder");
    case ClientFile::InstanceLock:
        return QStringLiteral("newsclient.lock");
    case ClientFile::DeviceIdentifiers:
        return QStringLiteral("device-ids.json");
    case ClientFile::PushToken:
        return QStringLiteral("push-token");
    case ClientFile::AnalyticsLog:
        return QStringLiteral("analytics.log");
    case ClientFile::PreviousAnalyticsLog:
        return QStringLiteral("analytics.log.1");
    case ClientFile::UserDefaults:
        return QStringLiteral("Preferences/defaults.plist");
    case ClientFile::UserArchive:
        return QStringLiteral("Documents/userinfo.xml");
    case ClientFile::TokenNote:
        return QStringLiteral("Documents/userinfo.token-kept");
    case ClientFile::LaunchImage:
        return QStringLiteral("Documents/launchImage");
    case ClientFile::SavedTalents:
        return QStringLiteral("Documents/collectionTalent.db");
    case ClientFile::OfflineCache:
        return QStringLiteral("Documents/cache.db");
    case ClientFile::OfflineCacheLog:
        return QStringLiteral("Documents/cache.db-wal");
    case ClientFile::OfflineCacheIndex:
        return QStringLiteral("Documents/cache.db-shm");
    case ClientFile::OfflineCacheErasure:
        return QStringLiteral("Documents/cache.db-erase");
    }
    return {};
}

QString DataFolder::filePath(ClientFile file)
{
    const QString base = root();
    if (base.isEmpty())
        return {};
    const QString relative = relativePath(file);
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    if (slash > 0)
        ensureDir(base + QLatin1Char('/') + relative.left(slash));
    return base + QLatin1Char('/') + relative;
}

QString DataFolder::checkFolder(const QString &path)
{
    struct stat info
    {
    };
    // The folder itself may be reached through a link the user chose; what counts is the folder.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("it is not a folder");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user (uid %1)").arg(info.st_uid);
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("other users can write it (mode %1)")
            .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

namespace {
// Why a link at path (the data folder's or the cache folder's own place) cannot be followed: one
// another user made (in a shared folder such as /tmp) could be pointed elsewhere at any time.
QString checkLink(const QString &path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode) &&
        info.st_uid != ::geteuid())
        return QStringLiteral("it is a link of another user (uid %1)").arg(info.st_uid);
    return {};
}

// Why the folders above path (those of its name as given, and those of the folder it leads to) could
// let another user swap it after the start: one that another user owns but the system's, or one
// that others can write without the sticky bit that keeps them from renaming what is not theirs.
// Each write names its file by path again, so the check of the folder itself would not hold then.
QString checkFoldersAbove(const QString &path)
{
    QStringList starts{QFileInfo(path).absolutePath()};
    if (const QString canonical = QFileInfo(path).canonicalFilePath(); !canonical.isEmpty())
        starts.append(QFileInfo(canonical).absolutePath());
    QStringList above;
    for (const QString &start : std::as_const(starts)) {
        QString folder = QDir::cleanPath(start);
        for (;;) {
            if (!above.contains(folder))
                above.append(folder);
            if (folder == QLatin1String("/"))
                break;
            folder = QFileInfo(folder).absolutePath();
        }
    }
    for (const QString &folder : std::as_const(above)) {
        struct stat info
        {
        };
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue; // not there (yet): nothing in it to swap
        if (info.st_uid != ::geteuid() && info.st_uid != 0)
            return QStringLiteral("the folder %1 above it belongs to another user (uid %2)")
                .arg(folder)
                .arg(info.st_uid);
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0)
            return QStringLiteral("other users can write the folder %1 above it (mode %2)")
                .arg(folder)
                .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    }
    return {};
}

// Every folder the client reads or writes in below the data folder and the cache folder, as
// (shown name, path); the folders themselves come first.
QList<QPair<QString, QString>> usedFolders()
{
    const QString data = DataFolder::rootPath();
    const QString cache = DataFolder::cacheRootPath();
    const QString below = data + QLatin1Char('/');
    const auto name = [&](const QString &path) {
        return path.startsWith(below) ? path.mid(below.size()) : path;
    };
    QList<QPair<QString, QString>> folders;
    for (const char *sub : {"Documents", "Preferences", "WebEngine"})
        folders.append({QString::fromLatin1(sub), below + QString::fromLatin1(sub)});
    if (!cache.isEmpty()) {
        folders.append({name(cache), cache});
        for (const char *sub : {"/ImageCache", "/WebEngine"})
            folders.append({name(cache + QString::fromLatin1(sub)), cache + QString::fromLatin1(sub)});
    }
    return folders;
}

// Marks the data folder at its first start with this mark: made by the client (now, or by an older
// version, whose files are in it), or given to it (a folder of the reader's, which the client only
// adds its own files to). A mark that is there, or anything in its place, is left as it is.
void markFolder(const QString &root, bool made)
{
    const QString mark =
        root + QLatin1Char('/') + DataFolder::relativePath(DataFolder::ClientFile::FolderMark);
    QByteArray content;
    if (DataFolder::readRegularFile(mark, 64, content) != DataFolder::ReadStatus::Missing)
        return;
    bool own = made;
    for (const DataFolder::ClientFile file : DataFolder::clientFiles()) {
        if (!own && file != DataFolder::ClientFile::FolderMark)
            own = DataFolder::isRegularFile(root + QLatin1Char('/') + DataFolder::relativePath(file));
    }
    DataFolder::writeFileAtomically(mark, own ? kMadeMark : kGivenMark);
}
} // namespace

QString DataFolder::prepareRoot()
{
    const QString path = rootPath();
    if (path.isEmpty())
        return QStringLiteral("no data folder");
    if (QString problem = checkLink(path); !problem.isEmpty())
        return problem;
    // The folders above are the user's own; the data folder itself is made private. A folder that is
    // there keeps its mode: it may be shared with others on purpose.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (QString problem = checkFoldersAbove(path); !problem.isEmpty())
        return problem;
    const bool made = ::mkdir(QFile::encodeName(path).constData(), 0700) == 0;
    // A folder that cannot be made leaves nothing for anybody else to use: the client runs without
    // its files, as it does on a full or read-only disk.
    if (!QFileInfo(path).isDir())
        return {};
    QString problem = checkFolder(path);
    // The folders the client uses in it and its cache folder: one made by anybody else, or one that
    // others can write, is not used either.
    const QString cache = cacheRootPath();
    for (const auto &[name, subPath] : usedFolders()) {
        if (!problem.isEmpty())
            break;
        if (subPath == cache) {
            if (QString why = checkLink(cache); !why.isEmpty())
                problem = name + QStringLiteral(": ") + why;
            if (problem.isEmpty())
                if (const QString why = checkFoldersAbove(cache); !why.isEmpty())
                    problem = name + QStringLiteral(": ") + why;
            if (problem.isEmpty() && QFileInfo::exists(cache))
                if (const QString why = checkFolder(cache); !why.isEmpty())
                    problem = name + QStringLiteral(": ") + why;
            continue;
        }
        if (!QFileInfo::exists(subPath) && !QFileInfo(subPath).isSymLink())
            continue;
        if (QFileInfo(subPath).isSymLink())
            problem = QStringLiteral("%1 is a link").arg(name);
        else if (const QString why = checkFolder(subPath); !why.isEmpty())
            problem = name + QStringLiteral(": ") + why;
    }
    if (problem.isEmpty())
        markFolder(path, made);
    return problem;
}

bool DataFolder::isOwnFolder()
{
    const QString base = rootPath();
    if (base.isEmpty())
        return false;
    QByteArray content;
    return readRegularFile(base + QLatin1Char('/') + relativePath(ClientFile::FolderMark), 64, content) ==
               ReadStatus::Read &&
           content == kMadeMark;
}

void DataFolder::removeStaleTemporaryFiles()
{
    if (rootPath().isEmpty())
        return;
    const QString base = root();
    for (const ClientFile file : clientFiles()) {
        const QFileInfo info(base + QLatin1Char('/') + relativePath(file));
        const QString name = info.fileName();
        removeTemporaryCopies(info.dir(),
                              [&](const QString &candidate) { return isTemporaryCopyOf(candidate, name); });
    }
    // Image cache entries are written the same way. The folder is not made here: the caches an older
    // version kept in the data folder move to the cache folder only where none is yet.
    const QString cache = cacheRootPath() + QStringLiteral("/ImageCache");
    if (QFileInfo(cache).isDir() && !QFileInfo(cache).isSymLink()) {
        // The cache's own entries are "<40 hex digits>.img"; an older version's copies of them
        // ended in ".XXXXXX" alone.
        static const QRegularExpression copy(
            QStringLiteral("^[0-9a-f]{40}\\.img\\.(newsclient-)?[A-Za-z0-9]{6}$"));
        removeTemporaryCopies(QDir(cache),
                              [](const QString &candidate) { return copy.match(candidate).hasMatch(); });
    }
}

QString DataFolder::root()
{
    const QString path = rootPath();
    return path.isEmpty() ? path : ensureDir(path);
}

void DataFolder::setRoot(const QString &path)
{
    overrideRoot() = path;
}

void DataFolder::configure(const QString &dataDir)
{
    if (!dataDir.isEmpty())
        setRoot(QDir(dataDir).absolutePath());
}

QString DataFolder::cacheRootPath()
{
    // A data folder given for the run (tests, a second profile) keeps its caches with it; the
    // desktop's own data folder has them in the desktop's cache folder.
    if (!overrideRoot().isEmpty() || !qEnvironmentVariableIsEmpty("NEWSCLIENT_DATA_DIR"))
        return rootPath() + QStringLiteral("/Caches");
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QString DataFolder::cacheRoot()
{
    const QString path = cacheRootPath();
    return path.isEmpty() ? path : ensureDir(path);
}

void DataFolder::moveCachesToCacheFolder()
{
    const QString data = rootPath();
    const QString cache = cacheRootPath();
    // In a folder given to the client, an ImageCache/ or WebEngine/Cache/ found there is the reader's.
    if (data.isEmpty() || cache.isEmpty() || !isOwnFolder())
        return;
    const QList<QPair<QString, QString>> moves{
        {data + QStringLiteral("/ImageCache"), cache + QStringLiteral("/ImageCache")},
        {data + QStringLiteral("/WebEngine/Cache"), cache + QStringLiteral("/WebEngine")},
    };
    for (const auto &[from, to] : moves) {
        const QFileInfo old(from);
        // Only a real folder of this user is moved (never through a link).
        if (!old.isDir() || old.isSymLink() || !checkFolder(from).isEmpty())
            continue;
        QDir().mkpath(QFileInfo(to).path());
        if (QFileInfo::exists(to) || !QDir().rename(from, to)) {
            // Already moved (or on another file system): a cache can always be fetched again.
            QDir(from).removeRecursively();
        }
    }
}

QString DataFolder::documents()
{
    return ensureDir(root() + QStringLiteral("/Documents"));
}

QString DataFolder::documentPath(const QString &fileName)
{
    return documents() + QLatin1Char('/') + fileName;
}

QString DataFolder::preferencesFile()
{
    return filePath(ClientFile::UserDefaults);
}

QString DataFolder::imageCache()
{
    return ensureDir(cacheRoot() + QStringLiteral("/ImageCache"));
}

QString DataFolder::webEngineStorage()
{
    return ensureDir(root() + QStringLiteral("/WebEngine"));
}

QString DataFolder::webEngineCache()
{
    return ensureDir(cacheRoot() + QStringLiteral("/WebEngine"));
}

bool DataFolder::writeFileAtomically(const QString &path, const QByteArray &data, bool flushToDisk)
{
    // mkstemp makes the temporary file new (never through a link) with mode 0600.
    QByteArray temporary = QFile::encodeName(path + kTemporaryInfix) + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // An injected fault is meant for the user's data, not for a copy that is fetched again.
    bool ok = FileWriting::writeAll(fd, data, flushToDisk) && (!flushToDisk || ::fsync(fd) == 0);
    ok = ::close(fd) == 0 && ok;
    // rename() replaces a link at the target's place by the file and leaves the link's target alone.
    if (ok)
        ok = ::rename(temporary.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok) {
        const int error = errno;
        ::unlink(temporary.constData());
        errno = error;
    }
    return ok;
}

int DataFolder::openRegularFile(const QString &path, int flags, ReadStatus *status, Owner owner)
{
    ReadStatus result = ReadStatus::Read;
    int fd = openNoFollow(path, flags, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        // ELOOP: a link; ENXIO: a FIFO without reader opened for writing; EISDIR: a folder.
        result = errno == ENOENT ? ReadStatus::Missing
                 : errno == ELOOP || errno == ENXIO || errno == EISDIR || errno == ENOTDIR
                     ? ReadStatus::NotRegular
                     : ReadStatus::Failed;
    } else {
        struct stat info
        {
        };
        if (::fstat(fd, &info) != 0) {
            result = ReadStatus::Failed;
        } else if (!S_ISREG(info.st_mode) || (owner == Owner::ThisUser && info.st_uid != ::geteuid())) {
            result = ReadStatus::NotRegular;
        } else {
            // A regular file never blocks; reads and writes wait as usual from here on.
            const int fileFlags = ::fcntl(fd, F_GETFL);
            if (fileFlags < 0 || ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) != 0)
                result = ReadStatus::Failed;
        }
        if (result != ReadStatus::Read) {
            ::close(fd);
            fd = -1;
        }
    }
    if (status)
        *status = result;
    return fd;
}

DataFolder::ReadStatus DataFolder::readRegularFile(const QString &path, qint64 maxBytes, QByteArray &data,
                                                   Owner owner)
{
    data.clear();
    ReadStatus status = ReadStatus::Read;
    const int fd = openRegularFile(path, O_RDONLY, &status, owner);
    if (fd < 0)
        return status;
    // A file that says it is larger (a sparse file of gigabytes) is not read at all.
    struct stat info
    {
    };
    if (::fstat(fd, &info) == 0 && qint64(info.st_size) > maxBytes) {
        ::close(fd);
        return ReadStatus::TooLarge;
    }
    QByteArray content;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            status = ReadStatus::Failed;
            break;
        }
        if (n == 0)
            break;
        if (content.size() + n > maxBytes) {
            status = ReadStatus::TooLarge;
            break;
        }
        content.append(buffer, n);
    }
    if (status == ReadStatus::Read)
        data = content;
    ::close(fd);
    return status;
}

bool DataFolder::appendToRegularFile(const QString &path, const QByteArray &data)
{
    const int fd = openRegularFile(path, O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0)
        return false;
    const bool ok = FileWriting::writeAll(fd, data);
    ::close(fd);
    return ok;
}

bool DataFolder::isRegularFile(const QString &path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

QStringList DataFolder::asideCopies(const QString &path, const QString &tag)
{
    const QFileInfo info(path);
    const QString prefix = info.fileName() + QLatin1Char('.') + tag + QLatin1Char('-');
    // "<stamp>" or "<stamp>-<n>"; companions ("...-wal") and other names do not match.
    static const QRegularExpression stampPattern(QStringLiteral("^(\\d{8}T\\d{6})(?:-(\\d+))?$"));
    QList<std::pair<std::pair<QString, qlonglong>, QString>> found;
    const QStringList names =
        info.dir().entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = stampPattern.match(QStringView(name).mid(prefix.size()));
        if (match.hasMatch())
            found.append({{match.captured(1), match.captured(2).toLongLong()}, info.dir().filePath(name)});
    }
    std::sort(found.begin(), found.end());
    QStringList copies;
    for (const auto &entry : std::as_const(found))
        copies << entry.second;
    return copies;
}

QString DataFolder::setAside(const QString &path, const QString &tag, const QStringList &companions)
{
    const QString stamp = Scheduler::now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    const QString base = path + QLatin1Char('.') + tag + QLatin1Char('-') + stamp;
    // The same second again: number the copy past the newest one, so that names keep their order.
    const QStringList earlier = asideCopies(path, tag);
    int n = 0;
    if (!earlier.isEmpty() && earlier.last().startsWith(base))
        n = earlier.last().mid(base.size() + 1).toInt() + 1;
    QString aside;
    for (;; ++n) {
        aside = n == 0 ? base : base + QLatin1Char('-') + QString::number(n);
        if (!QFileInfo::exists(aside) && !QFileInfo(aside).isSymLink())
            break;
    }
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        return {};
    for (const QString &ending : companions) {
        const QByteArray from = QFile::encodeName(path + ending);
        if (::access(from.constData(), F_OK) == 0 || QFileInfo(path + ending).isSymLink())
            ::rename(from.constData(), QFile::encodeName(aside + ending).constData());
    }
    QStringList copies = asideCopies(path, tag);
    while (copies.size() > kKeptAsideCopies) {
        const QString oldest = copies.takeFirst();
        if (isRegularFile(oldest)) {
            QFile::remove(oldest);
            for (const QString &ending : companions) {
                if (isRegularFile(oldest + ending))
                    QFile::remove(oldest + ending);
            }
        }
    }
    return aside;
}

bool FileWriting::writeAll(int fd, const QByteArray &data, bool injectable)
{
    const char *at = data.constData();
    qint64 left = data.size();
    WriteFault &fault = writeFault();
    if (injectable && fault.errorCode != 0) {
        // The injected fault: the bytes before it are written, then the write fails.
        const qint64 allowed = std::min(left, fault.bytesBefore);
        const int code = fault.errorCode;
        fault = {};
        if (allowed > 0 && !writeAll(fd, QByteArray(at, allowed)))
            return false;
        errno = code;
        return false;
    }
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += written;
        left -= written;
    }
    return true;
}

void DataFolder::failWritesForTesting(int errorCode, qint64 bytesBefore)
{
    writeFault() = {errorCode, bytesBefore};
}
