#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Where the client keeps its files: the data folder (AppDataLocation, or the folder given by
// --data-dir / NEWSCLIENT_DATA_DIR), with Documents/ (session, offline cache, launch image) and
// Preferences (user defaults) below it, and the cache folder (the image cache and the web engine's
// HTTP cache): CacheLocation, or Caches/ in a data folder given for the run, so that such a run keeps
// all of its files in that folder.
//
// Files the client reads and writes here are regular files only: a FIFO, a device or a symbolic
// link in their place is never opened through (opening never blocks and never follows a link).
class DataFolder
{
public:
    static QString root(); // created on first use, mode 0700
    // The data folder's path, without looking at or creating anything on disk.
    static QString rootPath();
    // Overrides the data folder (the --data-dir option; tests use a temporary folder).
    static void setRoot(const QString &path);
    // The data folder of this run: dataDir (the --data-dir option) when given, else
    // NEWSCLIENT_DATA_DIR, else AppDataLocation.
    static void configure(const QString &dataDir);

    // The cache folder, created on first use with mode 0700.
    static QString cacheRoot();
    static QString cacheRootPath();
    // Moves the caches that older versions kept in the data folder (ImageCache/, WebEngine/Cache/) to
    // the cache folder, once: a cache already in its new place stays and the old copy is removed.
    static void moveCachesToCacheFolder();

    static QString documents(); // created on first use, mode 0700
    static QString documentPath(const QString &fileName);
    static QString preferencesFile();
    static QString imageCache();       // in the cache folder
    static QString webEngineStorage(); // the web engine's persistent profile, in the data folder
    static QString webEngineCache();   // the web engine's HTTP cache, in the cache folder

    // Writes data atomically with mode 0600: a new temporary file beside the target is written,
    // flushed to the disk and renamed over the target. Any failed step (a full disk, a missing
    // folder) removes the temporary file, keeps the old file as it was and returns false. A link at
    // the target's place is replaced by the file, its target is never written.
    static bool writeFileAtomically(const QString &path, const QByteArray &data);

    enum class ReadStatus { Read, Missing, NotRegular, TooLarge, Failed };
    // Reads a whole regular file of at most maxBytes. A FIFO, device, folder or symbolic link gives
    // NotRegular without blocking; data is left empty unless the status is Read.
    static ReadStatus readRegularFile(const QString &path, qint64 maxBytes, QByteArray &data);
    // Appends data to a regular file, made with mode 0600 when missing; false when the file is no
    // regular file (or a link) or the write fails.
    static bool appendToRegularFile(const QString &path, const QByteArray &data);
    // Whether path names a regular file itself (a link to one does not count).
    static bool isRegularFile(const QString &path);

    // How many set-aside copies of one file are kept.
    static constexpr int kKeptAsideCopies = 3;
    // Moves a file that cannot be used out of the way, to "<path>.<tag>-<UTC time stamp>", together
    // with the companion files "<path><companion>" that exist (e.g. a database's "-wal" and "-shm"),
    // which get the same new name followed by their ending. The newest kKeptAsideCopies copies are
    // kept; older regular files of that pattern are removed. Returns the new path, or an empty
    // string when the file could not be moved.
    static QString setAside(const QString &path, const QString &tag, const QStringList &companions = {});
    // The set-aside copies of path with that tag, oldest first.
    static QStringList asideCopies(const QString &path, const QString &tag);

    // Makes the next write of writeFileAtomically() and appendToRegularFile() fail with the system
    // error code errorCode after bytesBefore bytes (0 turns it off). For tests where no full file
    // system can be mounted; the failing call takes the same path as a real full disk.
    static void failWritesForTesting(int errorCode, qint64 bytesBefore = 0);
};
