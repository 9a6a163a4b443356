#include "APICache.h"

#include "Common/Log.h"
#include "Common/NSString+MD5.h"
#include "Foundation/DataFolder.h"
#include "Foundation/Json.h"
#include "Foundation/Settings.h"
#include "UI/FirstPaint.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// One row per key: the answer (NULL when only a date is kept), its size in bytes, its place in the
// order of storing (eviction drops the smallest first) and the fetch date in ms since the epoch.
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS entries ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " answer BLOB,"
    " size INTEGER NOT NULL DEFAULT 0,"
    " stored INTEGER NOT NULL DEFAULT 0,"
    " date INTEGER)",
    "CREATE INDEX IF NOT EXISTS entries_stored ON entries(stored) WHERE answer IS NOT NULL",
    // The running total of the answers' bytes, one row.
    "CREATE TABLE IF NOT EXISTS totals (id INTEGER PRIMARY KEY CHECK (id = 0), bytes INTEGER NOT NULL)",
    // The keys of private answers (a reader's histories), which erasePrivate() removes together.
    "CREATE TABLE IF NOT EXISTS private_keys (key TEXT PRIMARY KEY NOT NULL) WITHOUT ROWID",
};

// Triggers keep the total in the same transaction as every store and eviction, inside SQLite, so
// that opening reads one row and a store needs no statement of its own for it. Made after the
// totals row exists.
const char *const kTotalTriggers[] = {
    "CREATE TRIGGER IF NOT EXISTS entries_inserted AFTER INSERT ON entries"
    " BEGIN UPDATE totals SET bytes = bytes + new.size WHERE id = 0; END",
    "CREATE TRIGGER IF NOT EXISTS entries_resized AFTER UPDATE OF size ON entries"
    " BEGIN UPDATE totals SET bytes = bytes - old.size + new.size WHERE id = 0; END",
    "CREATE TRIGGER IF NOT EXISTS entries_deleted AFTER DELETE ON entries"
    " BEGIN UPDATE totals SET bytes = bytes - old.size WHERE id = 0; END",
};

// A damaged file is kept beside as "cache.db.<tag>-<time stamp>".
const QString kAsideTag = QStringLiteral("corrupt");

// Past the bound, eviction trims the cache to this share of it, so that a full cache does not evict
// on every store.
constexpr qint64 kLowWaterPercent = 90;

// The compact JSON of a parsed answer is at most this many times the answer's text (a number such as
// "9e15" is written out in full).
constexpr qint64 kCompactGrowth = 4;

// How long the writer waits for a lock another connection holds. Lookups (on the main thread) never
// wait: a file they cannot read at once reads as empty.
constexpr int kWriterBusyTimeoutMs = 250;

// A file SQLite reports as damaged or as no database; a plain SQL error while laying out the schema
// (another program's database) counts the same.
bool isDamage(int code, bool schema = false)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || (schema && primary == SQLITE_ERROR);
}

// A regular file of this user at path (not followed through a link).
bool ownRegularFile(const QByteArray &path)
{
    struct stat info
    {
    };
    return ::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

// An error of the system that says a file of the cache cannot be opened with its present mode.
bool isUnreadable(int systemErrno)
{
    return systemErrno == EACCES || systemErrno == EPERM;
}

// The path is a regular file of this user (never a link, a FIFO, a device or another user's file).
// With create, a missing file is made with mode 0600 and a wider mode is narrowed through the open
// file. SQLite opens the companion files itself, blocking and through links: one that is no regular
// file of this user leaves the database unopened. unreadable (when given) tells a file of this user
// that its mode keeps closed.
bool regularFile(const QString &path, bool create, QString *error, bool *unreadable = nullptr)
{
    DataFolder::ReadStatus status = DataFolder::ReadStatus::Read;
    const int fd = DataFolder::openRegularFile(path, create ? O_RDWR | O_CREAT : O_RDONLY, &status);
    if (fd < 0) {
        const int code = errno;
        if (error)
            *error = status == DataFolder::ReadStatus::NotRegular
                         ? QStringLiteral("not a regular file")
                         : QString::fromLocal8Bit(std::strerror(code));
        if (unreadable)
            *unreadable = status == DataFolder::ReadStatus::Failed && isUnreadable(code) &&
                          ownRegularFile(QFile::encodeName(path));
        return false;
    }
    struct stat info
    {
    };
    if (create && ::fstat(fd, &info) == 0 && (info.st_mode & 0077) != 0)
        ::fchmod(fd, 0600);
    ::close(fd);
    for (const QLatin1String ending :
         {QLatin1String("-wal"), QLatin1String("-shm"), QLatin1String("-journal")}) {
        const QByteArray companion = QFile::encodeName(path + ending);
        if (::lstat(companion.constData(), &info) == 0 &&
            (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())) {
            if (error)
                *error = QStringLiteral("%1 is not a regular file").arg(QFile::decodeName(companion));
            return false;
        }
    }
    return true;
}

// One SQLite connection with statements prepared once per open.
class Connection
{
public:
    ~Connection() { close(); }

    bool open(const QString &path, int flags, int busyTimeoutMs)
    {
        close();
        m_lastCode = SQLITE_OK;
        m_lastErrno = 0;
        m_lastError.clear();
        const QByteArray name = QFile::encodeName(path);
        const int code = sqlite3_open_v2(name.constData(), &m_db, flags | SQLITE_OPEN_NOFOLLOW, nullptr);
        if (code != SQLITE_OK)
            return fail(code);
        sqlite3_busy_timeout(m_db, busyTimeoutMs);
        return true;
    }

    void close()
    {
        for (sqlite3_stmt *statement : std::as_const(m_statements))
            sqlite3_finalize(statement);
        m_statements.clear();
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
    }

    bool isOpen() const { return m_db != nullptr; }

    bool exec(const char *sql)
    {
        const int code = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
        return code == SQLITE_OK || fail(code);
    }

    // A statement of this open; null when it cannot be prepared (lastCode() says why).
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        const int code = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (code != SQLITE_OK) {
            fail(code);
            return nullptr;
        }
        m_statements.append(statement);
        return statement;
    }

    // Runs a statement that returns no rows and resets it.
    bool run(sqlite3_stmt *statement)
    {
        const int code = sqlite3_step(statement);
        sqlite3_reset(statement);
        return code == SQLITE_DONE || code == SQLITE_ROW || fail(code);
    }

    // Steps to the first row; false without one (an error is recorded). The caller resets.
    bool firstRow(sqlite3_stmt *statement)
    {
        m_lastCode = SQLITE_OK;
        const int code = sqlite3_step(statement);
        if (code == SQLITE_ROW)
            return true;
        if (code != SQLITE_DONE)
            fail(code);
        return false;
    }

    // One integer of a one-row query (0 for NULL).
    bool integer(const char *sql, qint64 &value)
    {
        sqlite3_stmt *statement = nullptr;
        int code = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
        if (code == SQLITE_OK) {
            code = sqlite3_step(statement);
            if (code == SQLITE_ROW)
                value = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
        return code == SQLITE_ROW || fail(code == SQLITE_DONE ? SQLITE_ERROR : code);
    }

    // Copies every committed change of the log into the database and empties the log file (to 0
    // bytes); false when a reader of an older state or another writer keeps it from finishing.
    bool checkpointAndTruncate()
    {
        const int code =
            sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        return code == SQLITE_OK || fail(code);
    }

    int lastCode() const { return m_lastCode; }
    // The error of the system behind the last failure (0 for none).
    int lastErrno() const { return m_lastErrno; }
    QString lastError() const { return m_lastError; }

    bool fail(int code)
    {
        m_lastCode = code;
        m_lastErrno = m_db ? sqlite3_system_errno(m_db) : 0;
        m_lastError = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code));
        return false;
    }

private:
    sqlite3 *m_db = nullptr;
    QList<sqlite3_stmt *> m_statements;
    int m_lastCode = SQLITE_OK;
    int m_lastErrno = 0;
    QString m_lastError;
};

void bindText(sqlite3_stmt *statement, int column, const QByteArray &text)
{
    sqlite3_bind_text(statement, column, text.constData(), int(text.size()), SQLITE_STATIC);
}

// The writing side: the connection that lays out the schema, stores, evicts and replaces a damaged
// file. It runs on the writer thread; while the queue is drained the main thread may call it too.
class Store
{
public:
    // Opens the database at path (nothing happens when it is open already). Any failure other than
    // damage leaves every file alone and keeps the store unavailable until it is closed.
    bool ensureOpen(const QString &path)
    {
        if (path == m_path && (m_db.isOpen() || m_unavailable))
            return m_db.isOpen();
        close();
        m_path = path;
        if (open())
            return true;
        const bool damaged = m_damaged;
        m_db.close();
        if (damaged && !setAside().isEmpty() && open())
            return true;
        m_db.close();
        m_unavailable = true;
        DEBUG_LOG_BOX(lcCommon(), QStringLiteral("offline cache unavailable: %1").arg(m_lastError));
        return false;
    }

    bool isUnavailable() const { return m_unavailable; }

    void close()
    {
        m_batch = false;
        m_db.close();
        m_path.clear();
        m_unavailable = false;
        m_lockedOut = false;
    }

    bool storeAnswer(const QByteArray &key, const QByteArray &bytes, qint64 limit, bool isPrivate)
    {
        if (!m_db.isOpen())
            return false;
        if (bytes.size() > limit) {
            // Not kept; nor is the key's older answer, which would stand in for this newer one.
            dropAnswer(key);
            return false;
        }
        bool ok = begin();
        if (ok) {
            bindText(m_upsertAnswer, 1, key);
            sqlite3_bind_blob64(m_upsertAnswer, 2, bytes.constData(), sqlite3_uint64(bytes.size()),
                                SQLITE_STATIC);
            sqlite3_bind_int64(m_upsertAnswer, 3, bytes.size());
            sqlite3_bind_int64(m_upsertAnswer, 4, m_sequence + 1);
            ok = run(m_upsertAnswer);
        }
        if (ok && isPrivate) {
            bindText(m_markPrivate, 1, key);
            ok = run(m_markPrivate);
        }
        // The ceiling never falls below the true total (a replaced answer is not subtracted), so the
        // exact total is read only when the ceiling passes the bound.
        qint64 ceiling = m_ceiling + bytes.size();
        if (ok && ceiling > limit) {
            ok = readTotal(ceiling);
            if (ok && ceiling > limit)
                ok = evict(limit * kLowWaterPercent / 100, ceiling);
        }
        if (ok)
            ok = commit();
        if (!ok) {
            rollback();
            recoverIfDamaged();
            return false;
        }
        m_ceiling = ceiling;
        ++m_sequence;
        return true;
    }

    void dropAnswer(const QByteArray &key)
    {
        if (!m_db.isOpen())
            return;
        bool ok = begin();
        if (ok) {
            bindText(m_clearAnswer, 1, key);
            ok = run(m_clearAnswer) && run(m_dropEmptyRows);
        }
        if (ok)
            ok = commit();
        if (!ok) {
            rollback();
            recoverIfDamaged();
        }
    }

    bool storeDate(const QByteArray &key, std::optional<qint64> ms)
    {
        if (!m_db.isOpen())
            return false;
        bindText(m_upsertDate, 1, key);
        if (ms)
            sqlite3_bind_int64(m_upsertDate, 2, *ms);
        else
            sqlite3_bind_null(m_upsertDate, 2);
        const bool ok = run(m_upsertDate);
        recoverIfDamaged();
        return ok;
    }

    void removeAllAnswers()
    {
        if (!m_db.isOpen())
            return;
        if (begin() && run(m_clearAnswers) && run(m_dropEmptyRows) && commit()) {
            m_ceiling = 0;
            return;
        }
        rollback();
        recoverIfDamaged();
    }

    void removeAllDates()
    {
        if (!m_db.isOpen())
            return;
        if (begin() && run(m_clearDates) && run(m_dropEmptyRows) && commit())
            return;
        rollback();
        recoverIfDamaged();
    }

    qint64 totalBytes()
    {
        qint64 total = 0;
        if (!m_db.isOpen() || !readTotal(total)) {
            recoverIfDamaged();
            return 0;
        }
        m_ceiling = total;
        return total;
    }

    // Changes handed over together are written in one transaction (each change a savepoint of it), so
    // that a run of stores costs one commit. False when the database is not open.
    bool beginBatch(const QString &path)
    {
        if (!ensureOpen(path) || !run(m_begin))
            return false;
        m_batch = true;
        return true;
    }
    void endBatch()
    {
        if (!m_batch)
            return;
        m_batch = false;
        if (m_db.isOpen() && !run(m_commit)) {
            DEBUG_LOG_BOX(lcCommon(),
                          QStringLiteral("offline cache: changes not written: %1").arg(m_lastError));
            rollback();
            recoverIfDamaged();
        }
    }

    // Found damaged by a reader: replaced as if this connection had found it.
    void replaceDamaged()
    {
        m_damaged = true;
        m_lastError = QStringLiteral("database disk image is malformed");
        recoverIfDamaged();
    }

    // Moves on each time the file is replaced, so that readers open the new one.
    quint64 generation() const { return m_generation.load(); }

    // Removes every private answer (and the keys given, stored as private or by an older version
    // that kept no such mark), leaving none of their bytes in any file: removed rows are overwritten
    // as they go (secure_delete), the log that still holds their earlier pages is copied into the
    // database and emptied, and the damaged copies set aside (which may hold them too) are removed.
    // False when any step could not be done (a full disk, a lock): the caller tries again later.
    // Runs outside a batch's transaction.
    bool erasePrivate(const QList<QByteArray> &alsoKeys)
    {
        if (!m_db.isOpen())
            return false;
        bool ok = begin();
        for (const QByteArray &key : alsoKeys) {
            if (!ok)
                break;
            bindText(m_markPrivate, 1, key);
            ok = run(m_markPrivate);
        }
        ok = ok && run(m_dropPrivateEntries) && run(m_dropPrivateKeys) && commit();
        if (!ok) {
            const QString error = m_lastError;
            rollback();
            recoverIfDamaged();
            DEBUG_LOG_BOX(lcCommon(),
                          QStringLiteral("offline cache: private answers not erased: %1").arg(error));
            return false;
        }
        if (!m_db.checkpointAndTruncate()) {
            DEBUG_LOG_BOX(
                lcCommon(),
                QStringLiteral("offline cache: the log could not be emptied: %1").arg(m_db.lastError()));
            return false;
        }
        removeAsideCopies(m_path);
        return true;
    }

    // Removes the damaged copies kept beside the cache at path (with their "-wal" and "-shm").
    static void removeAsideCopies(const QString &path)
    {
        for (const QString &copy : DataFolder::asideCopies(path, kAsideTag)) {
            for (const QString &file : {copy, copy + QLatin1String("-wal"), copy + QLatin1String("-shm")}) {
                if (ownRegularFile(QFile::encodeName(file)))
                    QFile::remove(file);
            }
        }
    }

private:
    bool open()
    {
        m_damaged = false;
        bool unreadable = false;
        if (!regularFile(m_path, true, &m_lastError, &unreadable)) {
            // A file of this cache that its mode keeps closed is replaced like a damaged one.
            m_damaged = unreadable;
            return false;
        }
        if (!m_db.open(m_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                       kWriterBusyTimeoutMs))
            return failed();
        // WAL with normal syncing: every store is one atomic transaction that survives a crash of
        // the client, without a full file sync per store.
        // An 8 MiB page cache keeps the key index's inner pages in memory at any size the bound allows.
        // Removed and replaced rows are overwritten with zeros, so that an answer forgotten on purpose
        // (see erasePrivate()) leaves nothing behind in the database's free space.
        for (const char *statement : {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL",
                                      "PRAGMA cache_size = -8192", "PRAGMA secure_delete = ON"}) {
            if (!m_db.exec(statement))
                return failed();
        }
        for (const char *statement : kSchema) {
            if (!m_db.exec(statement))
                return failed(true);
        }
        if (!m_db.integer("SELECT bytes FROM totals WHERE id = 0", m_ceiling)) {
            if (isDamage(m_db.lastCode()))
                return failed();
            // A new database, or one of an earlier version: the total is counted once and kept
            // from then on.
            if (!m_db.exec("INSERT INTO totals (id, bytes) SELECT 0, total(size) FROM entries") ||
                !m_db.integer("SELECT bytes FROM totals WHERE id = 0", m_ceiling))
                return failed();
        }
        for (const char *statement : kTotalTriggers) {
            if (!m_db.exec(statement))
                return failed(true);
        }
        // The last place in the order of storing, from the index.
        m_sequence = 0;
        if (!m_db.integer("SELECT max(stored) FROM entries WHERE answer IS NOT NULL", m_sequence))
            return failed();
        const bool prepared =
            (m_selectTotal = m_db.prepare("SELECT bytes FROM totals WHERE id = 0")) &&
            (m_upsertAnswer =
                 m_db.prepare("INSERT INTO entries (key, answer, size, stored) VALUES (?, ?, ?, ?)"
                              " ON CONFLICT(key) DO UPDATE SET answer = excluded.answer,"
                              " size = excluded.size, stored = excluded.stored")) &&
            (m_oldest = m_db.prepare("SELECT key, size FROM entries WHERE answer IS NOT NULL"
                                     " ORDER BY stored LIMIT 64")) &&
            (m_remove = m_db.prepare("DELETE FROM entries WHERE key = ?")) &&
            (m_upsertDate = m_db.prepare("INSERT INTO entries (key, date) VALUES (?, ?)"
                                         " ON CONFLICT(key) DO UPDATE SET date = excluded.date")) &&
            (m_clearAnswer =
                 m_db.prepare("UPDATE entries SET answer = NULL, size = 0, stored = 0 WHERE key = ?")) &&
            (m_clearAnswers = m_db.prepare(
                 "UPDATE entries SET answer = NULL, size = 0, stored = 0 WHERE answer IS NOT NULL")) &&
            (m_clearDates = m_db.prepare("UPDATE entries SET date = NULL WHERE date IS NOT NULL")) &&
            (m_dropEmptyRows = m_db.prepare("DELETE FROM entries WHERE answer IS NULL AND date IS NULL")) &&
            (m_markPrivate = m_db.prepare("INSERT OR IGNORE INTO private_keys (key) VALUES (?)")) &&
            (m_dropPrivateEntries =
                 m_db.prepare("DELETE FROM entries WHERE key IN (SELECT key FROM private_keys)")) &&
            (m_dropPrivateKeys = m_db.prepare("DELETE FROM private_keys")) &&
            (m_begin = m_db.prepare("BEGIN")) && (m_commit = m_db.prepare("COMMIT")) &&
            (m_rollback = m_db.prepare("ROLLBACK")) && (m_savepoint = m_db.prepare("SAVEPOINT change")) &&
            (m_release = m_db.prepare("RELEASE change")) &&
            (m_rollbackToSavepoint = m_db.prepare("ROLLBACK TO change"));
        return prepared || failed();
    }

    // Records why opening failed; damage (see isDamage), or a file of the cache ("-wal" and "-shm"
    // included) that its mode keeps closed, makes the file replaceable.
    bool failed(bool schema = false)
    {
        if (isDamage(m_db.lastCode(), schema) || isUnreadable(m_db.lastErrno()))
            m_damaged = true;
        m_lastError = m_db.lastError();
        return false;
    }

    // Keeps a damaged file beside as "cache.db.corrupt-<time stamp>" with its "-wal" and "-shm"
    // (the newest few copies are kept), so that a new database can take its place.
    QString setAside()
    {
        const QString aside =
            DataFolder::setAside(m_path, kAsideTag, {QStringLiteral("-wal"), QStringLiteral("-shm")});
        ++m_generation;
        DEBUG_LOG_BOX(
            lcCommon(),
            aside.isEmpty()
                ? QStringLiteral("offline cache damaged (%1) and cannot be moved aside").arg(m_lastError)
                : QStringLiteral("offline cache damaged (%1), replaced").arg(m_lastError));
        return aside;
    }

    bool run(sqlite3_stmt *statement)
    {
        m_lockedOut = false;
        if (m_db.run(statement))
            return true;
        if (isDamage(m_db.lastCode()))
            m_damaged = true;
        const int primary = m_db.lastCode() & 0xff;
        m_lockedOut = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
        m_lastError = m_db.lastError();
        return false;
    }

    // A database found damaged while in use is replaced by an empty one. One that another
    // connection keeps locked past the busy wait is passed over for the rest of the run, as a cache
    // that cannot be opened is, so that the changes still queued (and the quit) do not wait for it
    // one by one.
    void recoverIfDamaged()
    {
        if (m_lockedOut && !m_damaged) {
            m_lockedOut = false;
            m_batch = false;
            m_db.close();
            m_unavailable = true;
            DEBUG_LOG_BOX(lcCommon(), QStringLiteral("offline cache unavailable: %1").arg(m_lastError));
            return;
        }
        if (!m_damaged)
            return;
        m_batch = false;
        m_db.close();
        if (!setAside().isEmpty() && open())
            return;
        m_db.close();
        m_unavailable = true;
    }

    // Inside a batch each change is a savepoint of the batch's transaction, so that a failed change
    // leaves the others of the batch.
    bool begin() { return run(m_batch ? m_savepoint : m_begin); }
    bool commit() { return run(m_batch ? m_release : m_commit); }
    void rollback()
    {
        if (!m_db.isOpen())
            return;
        if (m_batch) {
            m_db.run(m_rollbackToSavepoint);
            m_db.run(m_release);
        } else {
            m_db.run(m_rollback);
        }
    }

    // The exact total of the stored answers' bytes.
    bool readTotal(qint64 &total)
    {
        const bool ok = m_db.firstRow(m_selectTotal);
        total = ok ? sqlite3_column_int64(m_selectTotal, 0) : 0;
        sqlite3_reset(m_selectTotal);
        if (!ok && isDamage(m_db.lastCode()))
            m_damaged = true;
        return ok;
    }

    // Drops the answers stored longest ago until total (the total after the current store) is
    // within the limit (the low-water mark).
    bool evict(qint64 limit, qint64 &total)
    {
        while (total > limit) {
            QList<QByteArray> victims;
            qint64 remaining = total;
            int code = SQLITE_ROW;
            while (remaining > limit && (code = sqlite3_step(m_oldest)) == SQLITE_ROW) {
                victims.append(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(m_oldest, 0)),
                                          sqlite3_column_bytes(m_oldest, 0)));
                remaining -= sqlite3_column_int64(m_oldest, 1);
            }
            sqlite3_reset(m_oldest);
            if (code != SQLITE_ROW && code != SQLITE_DONE) {
                m_db.fail(code);
                m_damaged = isDamage(code);
                m_lastError = m_db.lastError();
                return false;
            }
            if (victims.isEmpty())
                break;
            for (const QByteArray &key : std::as_const(victims)) {
                bindText(m_remove, 1, key);
                if (!run(m_remove))
                    return false;
            }
            total = remaining;
        }
        return true;
    }

    Connection m_db;
    QString m_path;
    QString m_lastError;
    bool m_unavailable = false; // opening failed for this folder, for another reason than damage
    bool m_damaged = false;
    bool m_lockedOut = false; // the last change failed on a lock another connection holds
    qint64 m_ceiling = 0;     // at least the total of the answers' bytes
    qint64 m_sequence = 0;
    std::atomic<quint64> m_generation{0};
    sqlite3_stmt *m_selectTotal = nullptr, *m_upsertAnswer = nullptr, *m_oldest = nullptr,
                 *m_remove = nullptr, *m_upsertDate = nullptr, *m_clearAnswer = nullptr,
                 *m_clearAnswers = nullptr, *m_clearDates = nullptr, *m_dropEmptyRows = nullptr,
                 *m_begin = nullptr, *m_commit = nullptr, *m_rollback = nullptr, *m_savepoint = nullptr,
                 *m_release = nullptr, *m_rollbackToSavepoint = nullptr, *m_markPrivate = nullptr,
                 *m_dropPrivateEntries = nullptr, *m_dropPrivateKeys = nullptr;
    bool m_batch = false; // inside beginBatch() .. endBatch()
};

// The offline cache of the current data folder. Lookups run on the calling (main) thread through a
// connection of their own; stores, date stores and removals of one entry go to a writer thread in
// order, so that the SQLite work of a large answer (and the WAL checkpoints that commits run) never
// holds the window. Until the writer has committed an entry, lookups of its key are answered from
// the pending copy kept here, so a lookup right after a store sees it.
//
// The main thread never waits for the writer nor for a lock: a lookup reads what the database holds
// at once (without a busy wait), and a file it cannot read (not laid out yet, damaged, locked by
// another process) reads as empty while the writer opens, lays out or replaces it; the reader tries
// again once the writer is done with it. Evictions become visible to lookups once they are written.
// Only operations on the whole cache (removing every answer or date, the total, closing), which the
// client runs at most when it quits, wait until the writer has caught up.
class CacheDatabase
{
public:
    static CacheDatabase &instance()
    {
        // Left for the process to free: the writer is stopped when the application object goes.
        static CacheDatabase *database = [] {
            qAddPostRoutine([] { CacheDatabase::instance().close(); });
            return new CacheDatabase;
        }();
        return *database;
    }

    bool storeAnswer(const QByteArray &key, const QJsonValue &object, bool isPrivate)
    {
        if (!sameFolder() || m_unavailable.load())
            return false;
        const qint64 limit = Settings::cacheMaxBytes();
        const qint64 cap = Settings::maxResponseBytes();
        // An answer comes from a body of at most cap bytes, and its compact form is at most
        // kCompactGrowth times that: when the bound is that large, no answer can be too large to
        // keep, and the serialising (a large answer's longest step) is left to the writer. Otherwise
        // it is serialised here, to tell at once whether it is kept.
        QByteArray bytes;
        if (cap <= 0 || limit < kCompactGrowth * cap)
            bytes = Json::compact(object);
        const bool kept = bytes.isNull() || bytes.size() <= limit;
        const quint64 ticket = remember(
            key, Pending::Answer, kept ? object : QJsonValue(QJsonValue::Undefined), std::nullopt, isPrivate);
        enqueue([this, key, object, bytes, limit, ticket, isPrivate](Store &store) {
            if (store.ensureOpen(m_path))
                store.storeAnswer(key, bytes.isNull() ? Json::compact(object) : bytes, limit, isPrivate);
            written([this, key, ticket] { forget(key, ticket); });
        });
        return kept;
    }

    void dropAnswer(const QByteArray &key)
    {
        if (!sameFolder() || m_unavailable.load())
            return;
        const quint64 ticket = remember(key, Pending::Answer, QJsonValue(QJsonValue::Undefined), 0);
        enqueue([this, key, ticket](Store &store) {
            if (store.ensureOpen(m_path))
                store.dropAnswer(key);
            written([this, key, ticket] { forget(key, ticket); });
        });
    }

    bool storeDate(const QByteArray &key, const QDateTime &date)
    {
        if (!sameFolder() || m_unavailable.load())
            return false;
        const std::optional<qint64> ms =
            date.isValid() ? std::optional<qint64>(date.toMSecsSinceEpoch()) : std::nullopt;
        const quint64 ticket = remember(key, Pending::Date, QJsonValue(QJsonValue::Undefined), ms);
        enqueue([this, key, ms, ticket](Store &store) {
            if (store.ensureOpen(m_path))
                store.storeDate(key, ms);
            written([this, key, ticket] { forget(key, ticket); });
        });
        return true;
    }

    // Every private answer (and the keys given) goes, with no byte left in any file. Until that is
    // done they are never answered; the erasure owed is recorded on disk first, so that one that
    // cannot be done now (a full disk, a cache locked or found unusable) is tried again after later
    // writes, at close, and at the latest when the next run first uses the cache.
    void erasePrivate(const QList<QByteArray> &alsoKeys)
    {
        if (!sameFolder())
            return;
        quint64 ticket = 0;
        {
            std::lock_guard lock(m_mutex);
            // Nothing stored, nothing on its way and nothing owed: nothing to erase (a start that
            // never kept a cache leaves no file).
            if (!m_privateHidden.load() && m_queue.empty() && !m_busy && !DataFolder::isRegularFile(m_path) &&
                DataFolder::asideCopies(m_path, kAsideTag).isEmpty())
                return;
            for (const QByteArray &key : alsoKeys)
                m_hiddenKeys.insert(key);
            ticket = ++m_erasures;
        }
        m_privateHidden = true;
        recordErasureOwed(alsoKeys);
        if (m_unavailable.load())
            return;
        enqueue([this, ticket](Store &store) {
            // After the batch's transaction: a checkpoint cannot run inside one.
            written([this, &store, ticket] { attemptErase(store, ticket); });
        });
    }

    // The stored answer, or an undefined value.
    QJsonValue answer(const QByteArray &key)
    {
        const QJsonValue none(QJsonValue::Undefined);
        if (!sameFolder() || m_unavailable.load())
            return none;
        // While an erasure of the private answers is owed, none of them is answered.
        const bool hidden = m_privateHidden.load();
        {
            std::lock_guard lock(m_mutex);
            if (hidden && m_hiddenKeys.contains(key))
                return none;
            const auto pending = m_pending.constFind(key);
            if (pending != m_pending.constEnd() && pending->answerTicket)
                return hidden && pending->isPrivate ? none : pending->answer;
        }
        std::optional<QByteArray> bytes;
        read(key, hidden ? m_selectSharedAnswer : m_selectAnswer, [&bytes](sqlite3_stmt *select) {
            if (sqlite3_column_type(select, 0) != SQLITE_NULL)
                bytes = QByteArray(static_cast<const char *>(sqlite3_column_blob(select, 0)),
                                   sqlite3_column_bytes(select, 0));
        });
        return bytes ? Json::parse(*bytes) : none;
    }

    QDateTime date(const QByteArray &key)
    {
        if (!sameFolder() || m_unavailable.load())
            return {};
        {
            std::lock_guard lock(m_mutex);
            const auto pending = m_pending.constFind(key);
            if (pending != m_pending.constEnd() && pending->dateTicket)
                return pending->date ? QDateTime::fromMSecsSinceEpoch(*pending->date) : QDateTime();
        }
        QDateTime result;
        read(key, m_selectDate, [&result](sqlite3_stmt *select) {
            if (sqlite3_column_type(select, 0) != SQLITE_NULL)
                result = QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(select, 0));
        });
        return result;
    }

    void removeAllAnswers()
    {
        whenCaughtUp([](Store &store) { store.removeAllAnswers(); });
    }

    void removeAllDates()
    {
        whenCaughtUp([](Store &store) { store.removeAllDates(); });
    }

    qint64 totalBytes()
    {
        qint64 total = 0;
        whenCaughtUp([&total](Store &store) { total = store.totalBytes(); });
        return total;
    }

    void waitForWrites()
    {
        releaseWriter();
        std::unique_lock lock(m_mutex);
        m_caughtUp.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    }

    void close()
    {
        waitForWrites();
        closeReader();
        {
            std::lock_guard lock(m_mutex);
            // A last try of an erasure still owed; what fails stays recorded for the next run.
            if (m_erasureOwed && !m_path.isEmpty())
                attemptErase(m_store, m_erasures);
            m_store.close();
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        std::lock_guard lock(m_mutex);
        m_stopping = false;
        m_writerReleased = m_releaseAsked = false;
        m_root.clear();
        m_path.clear();
        m_unavailable = false;
        m_readerWaits = false;
        m_privateHidden = false;
        m_hiddenKeys.clear();
        m_erasureOwed = false;
    }

private:
    struct Pending
    {
        enum Kind { Answer, Date };
        QJsonValue answer;          // undefined: no answer (dropped, or too large to keep)
        bool isPrivate = false;     // the answer is private (see erasePrivate())
        std::optional<qint64> date; // ms since the epoch; none for a removed date
        quint64 answerTicket = 0;   // the newest pending answer change, 0 for none
        quint64 dateTicket = 0;     // the newest pending date change, 0 for none
    };

    // Switches to the current data folder when its path (as text) changed: the writer catches up
    // with the old folder and both connections close.
    bool sameFolder()
    {
        const QString root = DataFolder::rootPath();
        if (root == m_root)
            return true;
        close();
        m_root = root;
        m_path = DataFolder::filePath(DataFolder::ClientFile::OfflineCache);
        m_erasurePath = DataFolder::filePath(DataFolder::ClientFile::OfflineCacheErasure);
        resumeErasureOwed();
        return true;
    }

    QString erasurePath() const { return m_erasurePath; }

    // Records on disk, before anything is tried, that the private answers (and the keys given, one a
    // line) are to be erased. The file is made empty first: on a full disk that still succeeds where
    // the keys may not fit.
    void recordErasureOwed(const QList<QByteArray> &alsoKeys)
    {
        QFile file(erasurePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            qCWarning(lcCommon()) << "offline cache: the erasure owed cannot be recorded:"
                                  << file.errorString();
            return;
        }
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QByteArray lines;
        for (const QByteArray &key : alsoKeys)
            lines += key + '\n';
        file.write(lines);
    }

    // A run that finds an erasure owed by an earlier one hides the private answers at once and lets
    // the writer do the erasure before anything else.
    void resumeErasureOwed()
    {
        QByteArray recorded;
        if (DataFolder::readRegularFile(erasurePath(), 1 << 20, recorded) != DataFolder::ReadStatus::Read)
            return;
        quint64 ticket = 0;
        {
            std::lock_guard lock(m_mutex);
            for (const QByteArray &line : recorded.split('\n')) {
                // A key is 32 hexadecimal digits; a line cut short by a full disk is passed over.
                if (line.size() == 32)
                    m_hiddenKeys.insert(line);
            }
            ticket = ++m_erasures;
        }
        m_privateHidden = true;
        enqueue([this, ticket](Store &store) {
            written([this, &store, ticket] { attemptErase(store, ticket); });
        });
        releaseWriter();
    }

    // On the writer (or under m_mutex with the writer idle): erases the private answers and the
    // hidden keys. Done, the record goes and the answers count again, unless a newer erasure was
    // asked meanwhile (which then finishes the work); not done, it is tried again after the next
    // writes and at close.
    void attemptErase(Store &store, quint64 ticket)
    {
        QList<QByteArray> keys;
        {
            std::unique_lock lock(m_mutex, std::defer_lock);
            if (std::this_thread::get_id() == m_thread.get_id())
                lock.lock();
            keys = m_hiddenKeys.values();
        }
        bool done = false;
        if (!DataFolder::isRegularFile(m_path)) {
            // No cache: nothing to erase but the damaged copies kept beside.
            Store::removeAsideCopies(m_path);
            done = true;
        } else {
            done = store.ensureOpen(m_path) && store.erasePrivate(keys);
        }
        std::unique_lock lock(m_mutex, std::defer_lock);
        if (std::this_thread::get_id() == m_thread.get_id())
            lock.lock();
        if (!done) {
            m_erasureOwed = true;
            return;
        }
        if (ticket != m_erasures)
            return;
        m_erasureOwed = false;
        m_hiddenKeys.clear();
        m_privateHidden = false;
        QFile::remove(erasurePath());
    }

    quint64 remember(const QByteArray &key, Pending::Kind kind, const QJsonValue &answer,
                     std::optional<qint64> date, bool isPrivate = false)
    {
        std::lock_guard lock(m_mutex);
        const quint64 ticket = ++m_tickets;
        Pending &pending = m_pending[key];
        if (kind == Pending::Answer) {
            pending.answer = answer;
            pending.isPrivate = isPrivate;
            pending.answerTicket = ticket;
        } else {
            pending.date = date;
            pending.dateTicket = ticket;
        }
        return ticket;
    }

    // On the writer: runs once the current change is committed (at the end of its batch).
    void written(std::function<void()> done)
    {
        if (m_finishing)
            m_written.push_back(std::move(done));
        else
            done();
    }

    // Called by the writer once a change is in the database: a newer pending change of the key stays.
    void forget(const QByteArray &key, quint64 ticket)
    {
        std::lock_guard lock(m_mutex);
        auto pending = m_pending.find(key);
        if (pending == m_pending.end())
            return;
        if (pending->answerTicket == ticket) {
            pending->answerTicket = 0;
            pending->answer = QJsonValue();
        }
        if (pending->dateTicket == ticket)
            pending->dateTicket = 0;
        if (!pending->answerTicket && !pending->dateTicket)
            m_pending.erase(pending);
    }

    // What the main thread needs to know of the writer's state (under m_mutex, writer idle or on the
    // writer thread).
    void publish() { m_unavailable = m_store.isUnavailable(); }

    // The writer starts once the first content has painted (FirstPaint), so that a start opens no
    // SQLite for writing before the reader's first list is there; anything that waits for the writer
    // (waitForWrites(), an operation on the whole cache, close()) releases it at once. Until then the
    // changes wait in the queue, and lookups are answered from their pending copies.
    void enqueue(std::function<void(Store &)> job)
    {
        bool askRelease = false;
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(job));
            if (m_writerReleased)
                startWriterLocked();
            askRelease = !m_writerReleased && !m_releaseAsked;
            m_releaseAsked = m_releaseAsked || askRelease;
        }
        m_wake.notify_one();
        if (askRelease)
            FirstPaint::whenPainted(nullptr, [this] { releaseWriter(); });
    }

    // Lets the writer run (main thread).
    void releaseWriter()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_writerReleased)
                return;
            m_writerReleased = true;
            if (!m_queue.empty())
                startWriterLocked();
        }
        m_wake.notify_one();
    }

    void startWriterLocked()
    {
        if (!m_thread.joinable())
            m_thread = std::thread([this] { runWriter(); });
    }

    void runWriter()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            // Everything handed over so far is written as one batch; lookups keep the pending copies
            // until the batch is committed.
            std::deque<std::function<void(Store &)>> jobs;
            jobs.swap(m_queue);
            m_busy = true;
            lock.unlock();
            const bool batch = jobs.size() > 1 && m_store.beginBatch(m_path);
            m_finishing = batch;
            for (std::function<void(Store &)> &job : jobs)
                job(m_store);
            if (batch)
                m_store.endBatch();
            m_finishing = false;
            for (const std::function<void()> &written : std::exchange(m_written, {}))
                written();
            lock.lock();
            // An erasure that could not be done is tried again once the cache takes writes again.
            if (m_erasureOwed && m_queue.empty()) {
                const quint64 ticket = m_erasures;
                lock.unlock();
                attemptErase(m_store, ticket);
                lock.lock();
            }
            m_busy = false;
            publish();
            if (m_queue.empty())
                m_caughtUp.notify_all();
        }
    }

    // Runs an operation on the whole cache once the writer has caught up (the writer is idle then).
    void whenCaughtUp(const std::function<void(Store &)> &operation)
    {
        if (!sameFolder())
            return;
        waitForWrites();
        std::lock_guard lock(m_mutex);
        if (m_store.ensureOpen(m_path))
            operation(m_store);
        publish();
    }

    // A lookup through the readers' connection. A file that is not there yet reads as empty; one
    // found damaged is handed to the writer to be replaced.
    template <typename Row> void read(const QByteArray &key, sqlite3_stmt *&statement, Row row)
    {
        if (!openReader())
            return;
        bindText(statement, 1, key);
        const bool found = m_reader.firstRow(statement);
        if (found)
            row(statement);
        sqlite3_reset(statement);
        if (!found && isDamage(m_reader.lastCode())) {
            const quint64 generation = m_readerGeneration;
            handOver([this, generation](Store &store) {
                // Unless the writer has replaced the file meanwhile.
                if (store.ensureOpen(m_path) && store.generation() == generation)
                    store.replaceDamaged();
            });
        }
    }

    // Opens the readers' connection when needed; false when there is nothing to read now. It never
    // creates the file, lays out the schema or waits for a lock: a file it cannot use goes to the
    // writer (see handOver()).
    bool openReader()
    {
        const quint64 generation = m_store.generation();
        if (m_reader.isOpen() && generation == m_readerGeneration)
            return true;
        closeReader();
        if (m_readerWaits.load())
            return false;
        // Opened without creating: before the writer's first store there is nothing to read.
        if (!regularFile(m_path, false, nullptr))
            return false;
        if (m_reader.open(m_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, 0)) {
            m_selectAnswer = m_reader.prepare("SELECT answer FROM entries WHERE key = ?");
            m_selectSharedAnswer = m_reader.prepare("SELECT answer FROM entries WHERE key = ?"
                                                    " AND key NOT IN (SELECT key FROM private_keys)");
            m_selectDate = m_reader.prepare("SELECT date FROM entries WHERE key = ?");
        }
        if (!m_selectAnswer || !m_selectSharedAnswer || !m_selectDate) {
            // Not a database of this cache (yet), damaged, or locked by another process: the writer
            // lays out the schema, replaces a damaged file or finds the cache unusable.
            handOver([this](Store &store) { store.ensureOpen(m_path); });
            return false;
        }
        m_readerGeneration = generation;
        return true;
    }

    // Gives the file to the writer: the reader stays closed until the job has run (the lookups
    // meanwhile find nothing), then tries once more.
    void handOver(std::function<void(Store &)> job)
    {
        closeReader();
        m_readerWaits = true;
        enqueue([this, job = std::move(job)](Store &store) {
            job(store);
            written([this] { m_readerWaits = false; });
        });
    }

    void closeReader()
    {
        m_reader.close();
        m_selectAnswer = nullptr;
        m_selectSharedAnswer = nullptr;
        m_selectDate = nullptr;
    }

    // Main thread.
    QString m_root;
    QString m_path;
    QString m_erasurePath;
    Connection m_reader;
    quint64 m_readerGeneration = 0;
    sqlite3_stmt *m_selectAnswer = nullptr;
    sqlite3_stmt *m_selectSharedAnswer = nullptr; // private answers left out
    sqlite3_stmt *m_selectDate = nullptr;

    // Shared with the writer (under m_mutex, or atomic).
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_caughtUp;
    std::deque<std::function<void(Store &)>> m_queue;
    QHash<QByteArray, Pending> m_pending;
    quint64 m_tickets = 0;
    bool m_busy = false;
    bool m_stopping = false;
    std::atomic<bool> m_unavailable{false};
    std::atomic<bool> m_readerWaits{false}; // the file was handed to the writer (see handOver())
    std::thread m_thread;
    bool m_writerReleased = false; // under m_mutex: the writer may run (see enqueue())
    bool m_releaseAsked = false;   // under m_mutex: the release waits for the first paint
    // An erasure of the private answers is asked and not done: they are not answered meanwhile.
    std::atomic<bool> m_privateHidden{false};
    QSet<QByteArray> m_hiddenKeys; // under m_mutex: keys erased with them (stored by an older version)
    quint64 m_erasures = 0;        // under m_mutex: erasures asked
    bool m_erasureOwed = false;    // under m_mutex: the last attempt failed
    Store m_store;
    // Writer thread only: inside a batch, and what runs when the batch is committed.
    bool m_finishing = false;
    std::vector<std::function<void()>> m_written;
};

// The application id and version parameters that the key leaves out, each removed at most twice,
// in this order.
const QStringList &removedParameters()
{
    static QString appId;
    static QStringList parts;
    if (parts.isEmpty() || appId != Settings::appId()) {
        appId = Settings::appId();
        parts = {QStringLiteral("&appid=") + appId, QStringLiteral("&appver=2.0"),
                 QStringLiteral("&appver=2.1"),     QStringLiteral("appid=") + appId,
                 QStringLiteral("appver=2.0"),      QStringLiteral("appver=2.1")};
    }
    return parts;
}

QByteArray keyBytes(const QNetworkRequest &request)
{
    return APICache::getCachedKeyForRequest(request).toLatin1();
}

} // namespace

QString APICache::keyTextForURL(const QString &urlText)
{
    QString text = urlText;
    for (const QString &part : removedParameters()) {
        for (int pass = 0; pass < 2; ++pass) {
            const qsizetype at = text.indexOf(part);
            if (at < 0)
                break;
            text.remove(at, part.size());
        }
    }
    return text;
}

QString APICache::urlTextOfRequest(const QNetworkRequest &request)
{
    return request.url().toString(QUrl::FullyEncoded);
}

QString APICache::getCachedKeyForRequest(const QNetworkRequest &request)
{
    return Digest::md5(keyTextForURL(urlTextOfRequest(request)));
}

bool APICache::cacheJSONObject(const QJsonValue &object, const QNetworkRequest &request, Privacy privacy)
{
    if (!object.isObject() && !object.isArray())
        return false;
    return CacheDatabase::instance().storeAnswer(keyBytes(request), object, privacy == Privacy::Private);
}

QJsonValue APICache::cachedJSONObjectForURLRequest(const QNetworkRequest &request)
{
    return CacheDatabase::instance().answer(keyBytes(request));
}

void APICache::removeCachedJSONObjectForURLRequest(const QNetworkRequest &request)
{
    CacheDatabase::instance().dropAnswer(keyBytes(request));
}

void APICache::removeAllCacheJSONObject()
{
    CacheDatabase::instance().removeAllAnswers();
}

void APICache::erasePrivate(const QList<QNetworkRequest> &alsoRequests)
{
    QList<QByteArray> keys;
    keys.reserve(alsoRequests.size());
    for (const QNetworkRequest &request : alsoRequests)
        keys.append(keyBytes(request));
    CacheDatabase::instance().erasePrivate(keys);
}

bool APICache::storeDate(const QString &key, const QDateTime &date)
{
    return CacheDatabase::instance().storeDate(key.toUtf8(), date);
}

QDateTime APICache::dateForKey(const QString &key)
{
    return CacheDatabase::instance().date(key.toUtf8());
}

void APICache::removeAllDates()
{
    CacheDatabase::instance().removeAllDates();
}

qint64 APICache::totalBytes()
{
    return CacheDatabase::instance().totalBytes();
}

void APICache::waitForWrites()
{
    CacheDatabase::instance().waitForWrites();
}

void APICache::close()
{
    CacheDatabase::instance().close();
}
