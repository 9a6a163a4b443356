#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Where the client keeps its files: the data folder (AppDataLocation, or the folder given by
// --data-dir / NEWSCLIENT_DATA_DIR), with Documents/ (session, offline cache, launch image),
// Preferences (user defaults) and the image cache below it.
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
    // Reads --data-dir DIR from the arguments or NEWSCLIENT_DATA_DIR from the environment.
    static void configureFromArguments(const QStringList &arguments);

    static QString documents(); // created on first use, mode 0700
    static QString documentPath(const QString &fileName);
    static QString preferencesFile();
    static QString imageCache();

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
