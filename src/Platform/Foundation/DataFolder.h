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
// Files the client reads and writes here are regular files of this user only: a FIFO, a device, a
// folder or a symbolic link in their place, or another user's file, is never opened through (opening
// never blocks and never follows a link). Every file goes through openRegularFile().
//
// The folders are made with mode 0700 and used only when they belong to this user and nobody else
// can write them (checkFolder()); a folder that was there keeps its mode. The client removes or moves
// only what it made: files of its own names, temporary copies named "<name>.newsclient-XXXXXX", and
// the caches an older version kept in a data folder of its own (isOwnFolder()).
class DataFolder
{
public:
    // The files the client keeps in the data folder. Code takes their paths from filePath(), so that
    // what is done to every file of the folder (clientFiles()) covers a file as soon as it is added.
    enum class ClientFile {
        FolderMark, // whether the client made the data folder (isOwnFolder())
        InstanceLock,
        DeviceIdentifiers,
        PushToken,
        AnalyticsLog,
        PreviousAnalyticsLog,
        UserDefaults,
        UserArchive,
        TokenNote, // the credential store may hold a session token this client wrote
        LaunchImage,
        SavedTalents,
        OfflineCache,
        OfflineCacheLog,     // SQLite's write-ahead log beside the offline cache
        OfflineCacheIndex,   // and its shared-memory index
        OfflineCacheErasure, // an erasure of private answers the offline cache still owes
    };
    static QList<ClientFile> clientFiles();
    // The file's path below the data folder ("Documents/userinfo.xml").
    static QString relativePath(ClientFile file);
    // The file's path, with the folder it is in made (empty when the data folder cannot be made).
    static QString filePath(ClientFile file);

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
    // Whether the data folder is the client's own: its mark "newsclient.folder" says "made by
    // newsclient". prepareRoot() writes the mark at the folder's first start: "made" when the client
    // makes the folder, or finds its own files in it (a folder an older version used, which wrote no
    // mark); "given" for a folder that was there without them (--data-dir of a folder of the
    // reader's). The mark is never rewritten.
    static bool isOwnFolder();
    // Moves the caches that older versions kept in the data folder (ImageCache/, WebEngine/Cache/) to
    // the cache folder, once: a cache already in its new place stays and the old copy is removed.
    // Only in a folder of the client's own (isOwnFolder()), and only folders of this user that others
    // cannot write; in a folder given to the client, folders of those names are the reader's.
    static void moveCachesToCacheFolder();

    static QString documents(); // created on first use, mode 0700
    static QString documentPath(const QString &fileName);
    static QString preferencesFile();
    static QString imageCache();       // in the cache folder
    static QString webEngineStorage(); // the web engine's persistent profile, in the data folder
    static QString webEngineCache();   // the web engine's HTTP cache, in the cache folder

    // Writes data atomically with mode 0600: a new temporary file beside the target
    // ("<name>.newsclient-XXXXXX") is written,
    // flushed to the disk and renamed over the target. Any failed step (a full disk, a missing
    // folder) removes the temporary file, keeps the old file as it was and returns false. A link at
    // the target's place is replaced by the file, its target is never written. Without flushToDisk
    // (copies that can be fetched again) the data is not waited for on the disk.
    static bool writeFileAtomically(const QString &path, const QByteArray &data, bool flushToDisk = true);

    enum class ReadStatus { Read, Missing, NotRegular, TooLarge, Failed };
    // Whose regular files are opened: the client's own files are this user's; a picture the reader
    // picks from the user's folders may belong to anyone.
    enum class Owner { ThisUser, Anyone };
    // The one way the client opens a file of its folders: with open(2) flags (O_RDONLY, O_RDWR,
    // O_WRONLY, O_APPEND, O_CREAT; a new file gets mode 0600), never blocking, never through a link,
    // and only a regular file owned by this user. Returns the descriptor (close-on-exec, blocking
    // again), or -1 with status set: Missing, NotRegular (a FIFO, device, folder, link or another
    // user's file) or Failed.
    static int openRegularFile(const QString &path, int flags, ReadStatus *status = nullptr,
                               Owner owner = Owner::ThisUser);
    // Reads a whole regular file of at most maxBytes. A FIFO, device, folder, symbolic link or another
    // user's file gives NotRegular without blocking; data is left empty unless the status is Read.
    static ReadStatus readRegularFile(const QString &path, qint64 maxBytes, QByteArray &data,
                                      Owner owner = Owner::ThisUser);
    // Appends data to a regular file, made with mode 0600 when missing; false when the file is no
    // regular file (or a link) or the write fails.
    static bool appendToRegularFile(const QString &path, const QByteArray &data);
    // Whether path names a regular file itself (a link to one does not count).
    static bool isRegularFile(const QString &path);

    // Why a folder cannot be used, or empty when it can: it must be a folder of this user that no
    // other user can write. Its mode is never changed.
    static QString checkFolder(const QString &path);
    // The data folder made (mode 0700) when missing and checked as checkFolder() does, with every
    // folder the client reads or writes in (Documents, Preferences, WebEngine, the cache folder and
    // its ImageCache and WebEngine): why another user could reach into it, or empty (also when it
    // cannot be made at all). A data folder or cache folder that is a link another user owns is
    // refused; a sub-folder that is a link is refused whoever owns it. Marks the folder (isOwnFolder()).
    static QString prepareRoot();

    // Removes what an atomic write left when the client was ended in the middle of it: the temporary
    // copies "<name>.newsclient-XXXXXX" beside every client file, and in the image cache also an older
    // version's "<entry>.img.XXXXXX". Called at start, while this process holds the data folder.
    static void removeStaleTemporaryFiles();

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

    // Makes the next write of user data (writeFileAtomically() with flushToDisk, appendToRegularFile())
    // fail with the system error code errorCode after bytesBefore bytes (0 turns it off). For tests where no
    // full file system can be mounted; the failing call takes the same path as a real full disk.
    static void failWritesForTesting(int errorCode, qint64 bytesBefore = 0);
};
