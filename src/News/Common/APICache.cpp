#include "APICache.h"

#include "Common/Log.h"
#include "Common/NSString+MD5.h"
#include "Foundation/DataFolder.h"
#include "Foundation/Json.h"
#include "Foundation/Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kConnection = QStringLiteral("APICache");

// SQLite's result codes for a damaged file or one that is not a database.
const QString kSqliteCorrupt = QStringLiteral("11");
const QString kSqliteNotADatabase = QStringLiteral("26");
const QString kSqliteError = QStringLiteral("1");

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

// Past the bound, eviction trims the cache to this share of it, so that a full cache does not evict
// on every store.
constexpr qint64 kLowWaterPercent = 90;

// How long a store or a lookup waits for a lock another connection holds.
constexpr int kBusyTimeoutMs = 250;

// The open database of the current data folder with its prepared statements.
class CacheDatabase
{
public:
    static CacheDatabase &instance()
    {
        // Left for the process to free: the connection is closed when the application object goes,
        // while the SQL driver is still loaded.
        static CacheDatabase *database = [] {
            qAddPostRoutine([] { CacheDatabase::instance().close(); });
            return new CacheDatabase;
        }();
        return *database;
    }

    bool ensureOpen()
    {
        // The data folder's path is compared as text: no look at the disk on every call.
        const QString root = DataFolder::rootPath();
        if (root == m_root && (m_open || m_unavailable))
            return m_open;
        close();
        m_path = DataFolder::filePath(DataFolder::ClientFile::OfflineCache);
        m_unavailable = false;
        if (open()) {
            m_root = root;
            return true;
        }
        const bool damaged = m_damaged;
        close();
        if (damaged) {
            // Only a file SQLite itself reports as damaged or as no database is replaced.
            if (!setAside().isEmpty() && open()) {
                m_root = root;
                return true;
            }
            close();
        }
        // Any other failure (a full disk, a lock another process holds, a file that is not a
        // regular file): this start runs without the offline copy and leaves every file alone.
        m_root = root;
        m_unavailable = true;
        DEBUG_LOG_BOX(lcCommon(), QStringLiteral("offline cache unavailable: %1").arg(m_lastError));
        return false;
    }

    void close()
    {
        m_statements.reset();
        m_open = false;
        m_root.clear();
        if (QSqlDatabase::contains(kConnection)) {
            {
                QSqlDatabase db = QSqlDatabase::database(kConnection, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(kConnection);
        }
    }

    bool storeAnswer(const QString &key, const QByteArray &bytes)
    {
        if (!ensureOpen())
            return false;
        const qint64 limit = Settings::cacheMaxBytes();
        if (bytes.size() > limit) {
            // Not kept; nor is the key's older answer, which would stand in for this newer one.
            dropAnswer(key);
            return false;
        }
        bool ok = begin();
        if (ok) {
            QSqlQuery &upsert = m_statements->upsertAnswer;
            upsert.bindValue(0, key);
            upsert.bindValue(1, bytes);
            upsert.bindValue(2, qint64(bytes.size()));
            upsert.bindValue(3, m_sequence + 1);
            ok = run(upsert);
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

    // The exact total of the stored answers' bytes.
    bool readTotal(qint64 &total)
    {
        QSqlQuery &select = m_statements->selectTotal;
        const bool ok = run(select) && select.next();
        total = ok ? select.value(0).toLongLong() : 0;
        select.finish();
        return ok;
    }

    void dropAnswer(const QString &key)
    {
        bool ok = begin();
        if (ok) {
            QSqlQuery &clear = m_statements->clearAnswer;
            clear.bindValue(0, key);
            ok = run(clear) && run(m_statements->dropEmptyRows);
        }
        if (ok)
            ok = commit();
        if (!ok) {
            rollback();
            recoverIfDamaged();
        }
    }

    std::optional<QByteArray> answer(const QString &key)
    {
        if (!ensureOpen())
            return std::nullopt;
        QSqlQuery &select = m_statements->selectAnswer;
        select.bindValue(0, key);
        std::optional<QByteArray> result;
        if (run(select) && select.next() && !select.isNull(0))
            result = select.value(0).toByteArray();
        select.finish();
        recoverIfDamaged();
        return result;
    }

    bool storeDate(const QString &key, const QDateTime &date)
    {
        if (!ensureOpen())
            return false;
        QSqlQuery &upsert = m_statements->upsertDate;
        upsert.bindValue(0, key);
        upsert.bindValue(1, date.isValid() ? QVariant(date.toMSecsSinceEpoch()) : QVariant());
        const bool ok = run(upsert);
        recoverIfDamaged();
        return ok;
    }

    QDateTime date(const QString &key)
    {
        if (!ensureOpen())
            return {};
        QSqlQuery &select = m_statements->selectDate;
        select.bindValue(0, key);
        QDateTime result;
        if (run(select) && select.next() && !select.isNull(0))
            result = QDateTime::fromMSecsSinceEpoch(select.value(0).toLongLong());
        select.finish();
        recoverIfDamaged();
        return result;
    }

    void removeAnswer(const QString &key)
    {
        if (ensureOpen())
            dropAnswer(key);
    }

    void removeAllAnswers()
    {
        if (!ensureOpen())
            return;
        if (begin() && run(m_statements->clearAnswers) && run(m_statements->dropEmptyRows) && commit()) {
            m_ceiling = 0;
            return;
        }
        rollback();
        recoverIfDamaged();
    }

    void removeAllDates()
    {
        if (!ensureOpen())
            return;
        if (begin() && run(m_statements->clearDates) && run(m_statements->dropEmptyRows) && commit())
            return;
        rollback();
        recoverIfDamaged();
    }

    qint64 totalBytes()
    {
        qint64 total = 0;
        if (!ensureOpen() || !readTotal(total)) {
            recoverIfDamaged();
            return 0;
        }
        m_ceiling = total;
        return total;
    }

private:
    struct Statements
    {
        explicit Statements(const QSqlDatabase &db)
            : selectTotal(db), upsertAnswer(db), selectAnswer(db), oldest(db), remove(db), upsertDate(db),
              selectDate(db), clearAnswer(db), clearAnswers(db), clearDates(db), dropEmptyRows(db),
              beginTransaction(db), commitTransaction(db), rollbackTransaction(db)
        {}
        bool prepare()
        {
            return selectTotal.prepare(QStringLiteral("SELECT bytes FROM totals WHERE id = 0")) &&
                   upsertAnswer.prepare(QStringLiteral(
                       "INSERT INTO entries (key, answer, size, stored) VALUES (?, ?, ?, ?)"
                       " ON CONFLICT(key) DO UPDATE SET answer = excluded.answer, size = excluded.size,"
                       " stored = excluded.stored")) &&
                   selectAnswer.prepare(QStringLiteral("SELECT answer FROM entries WHERE key = ?")) &&
                   oldest.prepare(QStringLiteral("SELECT key, size FROM entries WHERE answer IS NOT NULL"
                                                 " ORDER BY stored LIMIT 64")) &&
                   remove.prepare(QStringLiteral("DELETE FROM entries WHERE key = ?")) &&
                   upsertDate.prepare(
                       QStringLiteral("INSERT INTO entries (key, date) VALUES (?, ?)"
                                      " ON CONFLICT(key) DO UPDATE SET date = excluded.date")) &&
                   selectDate.prepare(QStringLiteral("SELECT date FROM entries WHERE key = ?")) &&
                   clearAnswer.prepare(QStringLiteral(
                       "UPDATE entries SET answer = NULL, size = 0, stored = 0 WHERE key = ?")) &&
                   clearAnswers.prepare(QStringLiteral(
                       "UPDATE entries SET answer = NULL, size = 0, stored = 0 WHERE answer IS NOT NULL")) &&
                   clearDates.prepare(
                       QStringLiteral("UPDATE entries SET date = NULL WHERE date IS NOT NULL")) &&
                   dropEmptyRows.prepare(
                       QStringLiteral("DELETE FROM entries WHERE answer IS NULL AND date IS NULL")) &&
                   beginTransaction.prepare(QStringLiteral("BEGIN")) &&
                   commitTransaction.prepare(QStringLiteral("COMMIT")) &&
                   rollbackTransaction.prepare(QStringLiteral("ROLLBACK"));
        }
        QSqlQuery selectTotal, upsertAnswer, selectAnswer, oldest, remove, upsertDate, selectDate,
            clearAnswer, clearAnswers, clearDates, dropEmptyRows;
        // Prepared once: the driver's own transaction calls prepare their statement every time.
        QSqlQuery beginTransaction, commitTransaction, rollbackTransaction;
    };

    bool open()
    {
        m_damaged = false;
        if (!prepareFile())
            return false;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        db.setDatabaseName(m_path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (!db.open())
            return failed(db.lastError());
        QSqlQuery setup(db);
        // WAL with normal syncing: every store is one atomic transaction that survives a crash of
        // the client, without a full file sync per store.
        // An 8 MiB page cache keeps the key index's inner pages in memory at any size the bound allows.
        for (const char *statement :
             {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL", "PRAGMA cache_size = -8192"}) {
            if (!setup.exec(QString::fromLatin1(statement)))
                return failed(setup.lastError());
        }
        for (const char *statement : kSchema) {
            if (!setup.exec(QString::fromLatin1(statement)))
                return failed(setup.lastError(), true);
        }
        if (!setup.exec(QStringLiteral("SELECT bytes FROM totals WHERE id = 0")))
            return failed(setup.lastError());
        if (setup.next()) {
            m_ceiling = setup.value(0).toLongLong();
            setup.finish();
        } else {
            // A new database, or one of an earlier version: the total is counted once and kept
            // from then on.
            setup.finish();
            if (!setup.exec(QStringLiteral("INSERT INTO totals (id, bytes)"
                                           " SELECT 0, total(size) FROM entries")) ||
                !setup.exec(QStringLiteral("SELECT bytes FROM totals WHERE id = 0")) || !setup.next())
                return failed(setup.lastError());
            m_ceiling = setup.value(0).toLongLong();
            setup.finish();
        }
        for (const char *statement : kTotalTriggers) {
            if (!setup.exec(QString::fromLatin1(statement)))
                return failed(setup.lastError(), true);
        }
        // The last place in the order of storing, from the index.
        if (!setup.exec(QStringLiteral("SELECT max(stored) FROM entries WHERE answer IS NOT NULL")) ||
            !setup.next())
            return failed(setup.lastError());
        m_sequence = setup.value(0).toLongLong();
        setup.finish();

        m_statements = std::make_unique<Statements>(db);
        if (!m_statements->prepare())
            return false;
        m_open = true;
        return true;
    }

    // The database file is a regular file of its own (never opened through a link, a FIFO or a
    // device); a new one is made with mode 0600.
    bool prepareFile()
    {
        DataFolder::ReadStatus status = DataFolder::ReadStatus::Read;
        const int fd = DataFolder::openRegularFile(m_path, O_RDWR | O_CREAT, &status);
        if (fd < 0) {
            m_lastError = status == DataFolder::ReadStatus::NotRegular
                              ? QStringLiteral("not a regular file")
                              : QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        struct stat info
        {
        };
        if (::fstat(fd, &info) == 0 && (info.st_mode & 0077) != 0)
            ::fchmod(fd, 0600);
        ::close(fd);
        // SQLite opens the companion files itself, blocking and through links: one that is no regular
        // file of this user is left alone and the database not opened.
        for (const QLatin1String ending :
             {QLatin1String("-wal"), QLatin1String("-shm"), QLatin1String("-journal")}) {
            const QByteArray companion = QFile::encodeName(m_path + ending);
            if (::lstat(companion.constData(), &info) == 0 &&
                (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())) {
                m_lastError = QStringLiteral("%1 is not a regular file").arg(QFile::decodeName(companion));
                return false;
            }
        }
        return true;
    }

    // Records why opening failed. A plain SQL error while laying out the schema means the file is
    // another program's database: unusable as this one, like a damaged file.
    bool failed(const QSqlError &error, bool schema = false)
    {
        const QString code = error.nativeErrorCode();
        if (code == kSqliteCorrupt || code == kSqliteNotADatabase || (schema && code == kSqliteError))
            m_damaged = true;
        m_lastError = error.text();
        return false;
    }

    // Keeps a damaged file beside as "cache.db.corrupt-<time stamp>" with its "-wal" and "-shm"
    // (the newest few copies are kept), so that a new database can take its place.
    QString setAside()
    {
        const QString aside = DataFolder::setAside(m_path, QStringLiteral("corrupt"),
                                                   {QStringLiteral("-wal"), QStringLiteral("-shm")});
        DEBUG_LOG_BOX(
            lcCommon(),
            aside.isEmpty()
                ? QStringLiteral("offline cache damaged (%1) and cannot be moved aside").arg(m_lastError)
                : QStringLiteral("offline cache damaged (%1), replaced").arg(m_lastError));
        return aside;
    }

    bool run(QSqlQuery &query)
    {
        if (query.exec())
            return true;
        const QString code = query.lastError().nativeErrorCode();
        if (code == kSqliteCorrupt || code == kSqliteNotADatabase)
            m_damaged = true;
        m_lastError = query.lastError().text();
        return false;
    }

    // A database found damaged while in use is replaced by an empty one.
    void recoverIfDamaged()
    {
        if (!m_damaged)
            return;
        close();
        const QString root = DataFolder::rootPath();
        if (!setAside().isEmpty() && open()) {
            m_root = root;
            return;
        }
        close();
        m_root = root;
        m_unavailable = true;
    }

    bool begin() { return run(m_statements->beginTransaction); }
    bool commit() { return run(m_statements->commitTransaction); }
    void rollback()
    {
        if (m_open)
            m_statements->rollbackTransaction.exec();
    }

    // Drops the answers stored longest ago until total (the total after the current store) is
    // within the limit (the low-water mark).
    bool evict(qint64 limit, qint64 &total)
    {
        QSqlQuery &oldest = m_statements->oldest;
        QSqlQuery &remove = m_statements->remove;
        while (total > limit) {
            if (!run(oldest))
                return false;
            QStringList victims;
            qint64 remaining = total;
            while (remaining > limit && oldest.next()) {
                victims.append(oldest.value(0).toString());
                remaining -= oldest.value(1).toLongLong();
            }
            oldest.finish();
            if (victims.isEmpty())
                break;
            for (const QString &key : victims) {
                remove.bindValue(0, key);
                if (!run(remove))
                    return false;
            }
            total = remaining;
        }
        return true;
    }

    QString m_root;
    QString m_path;
    QString m_lastError;
    bool m_open = false;
    bool m_unavailable = false; // opening failed for this start, for another reason than damage
    bool m_damaged = false;
    qint64 m_ceiling = 0; // at least the total of the answers' bytes
    qint64 m_sequence = 0;
    std::unique_ptr<Statements> m_statements;
};

// The application id and version parameters that the key leaves out, each removed at most twice,
// in this order.
QStringList removedParameters()
{
    const QString appId = Settings::appId();
    return {QStringLiteral("&appid=") + appId, QStringLiteral("&appver=2.0"), QStringLiteral("&appver=2.1"),
            QStringLiteral("appid=") + appId,  QStringLiteral("appver=2.0"),  QStringLiteral("appver=2.1")};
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

bool APICache::cacheJSONObject(const QJsonValue &object, const QNetworkRequest &request)
{
    if (!object.isObject() && !object.isArray())
        return false;
    return CacheDatabase::instance().storeAnswer(getCachedKeyForRequest(request), Json::compact(object));
}

QJsonValue APICache::cachedJSONObjectForURLRequest(const QNetworkRequest &request)
{
    const std::optional<QByteArray> bytes = CacheDatabase::instance().answer(getCachedKeyForRequest(request));
    if (!bytes)
        return QJsonValue(QJsonValue::Undefined);
    return Json::parse(*bytes);
}

void APICache::removeCachedJSONObjectForURLRequest(const QNetworkRequest &request)
{
    CacheDatabase::instance().removeAnswer(getCachedKeyForRequest(request));
}

void APICache::removeAllCacheJSONObject()
{
    CacheDatabase::instance().removeAllAnswers();
}

bool APICache::storeDate(const QString &key, const QDateTime &date)
{
    return CacheDatabase::instance().storeDate(key, date);
}

QDateTime APICache::dateForKey(const QString &key)
{
    return CacheDatabase::instance().date(key);
}

void APICache::removeAllDates()
{
    CacheDatabase::instance().removeAllDates();
}

qint64 APICache::totalBytes()
{
    return CacheDatabase::instance().totalBytes();
}

void APICache::close()
{
    CacheDatabase::instance().close();
}
