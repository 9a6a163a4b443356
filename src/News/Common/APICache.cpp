#include "APICache.h"

#include "Common/Log.h"
#include "Common/NSString+MD5.h"
#include "Foundation/DataFolder.h"
#include "Foundation/Json.h"
#include "Foundation/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <memory>
#include <optional>

namespace {

const QString kFileName = QStringLiteral("cache.db");
const QString kConnection = QStringLiteral("APICache");

// SQLite's result codes for a damaged file or one that is not a database.
const QString kSqliteCorrupt = QStringLiteral("11");
const QString kSqliteNotADatabase = QStringLiteral("26");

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
};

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
        const QString path = DataFolder::documentPath(kFileName);
        if (m_open && path == m_path)
            return true;
        close();
        m_path = path;
        if (open())
            return true;
        close();
        setAside();
        if (open())
            return true;
        close();
        DEBUG_LOG_BOX(lcCommon(), QStringLiteral("cannot open the offline cache"));
        return false;
    }

    void close()
    {
        m_statements.reset();
        m_open = false;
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
        qint64 previous = 0;
        if (ok)
            ok = storedSize(key, previous);
        if (ok) {
            QSqlQuery &upsert = m_statements->upsertAnswer;
            upsert.bindValue(0, key);
            upsert.bindValue(1, bytes);
            upsert.bindValue(2, qint64(bytes.size()));
            upsert.bindValue(3, m_sequence + 1);
            ok = run(upsert);
        }
        qint64 total = m_total - previous + bytes.size();
        if (ok)
            ok = evict(limit, total);
        if (ok)
            ok = commit();
        if (!ok) {
            rollback();
            recoverIfDamaged();
            return false;
        }
        m_total = total;
        ++m_sequence;
        return true;
    }

    // The size of the answer stored under key (0 when there is none).
    bool storedSize(const QString &key, qint64 &size)
    {
        QSqlQuery &sizeOf = m_statements->sizeOf;
        sizeOf.bindValue(0, key);
        const bool ok = run(sizeOf);
        size = ok && sizeOf.next() ? sizeOf.value(0).toLongLong() : 0;
        sizeOf.finish();
        return ok;
    }

    void dropAnswer(const QString &key)
    {
        bool ok = begin();
        qint64 previous = 0;
        if (ok)
            ok = storedSize(key, previous);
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
            return;
        }
        m_total -= previous;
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

    void removeAllAnswers()
    {
        if (!ensureOpen())
            return;
        if (begin() && run(m_statements->clearAnswers) && run(m_statements->dropEmptyRows) && commit()) {
            m_total = 0;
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

    qint64 totalBytes() { return ensureOpen() ? m_total : 0; }

private:
    struct Statements
    {
        explicit Statements(const QSqlDatabase &db)
            : sizeOf(db), upsertAnswer(db), selectAnswer(db), oldest(db), remove(db), upsertDate(db),
              selectDate(db), clearAnswer(db), clearAnswers(db), clearDates(db), dropEmptyRows(db)
        {}
        bool prepare()
        {
            return sizeOf.prepare(QStringLiteral("SELECT size FROM entries WHERE key = ?")) &&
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
                       QStringLiteral("DELETE FROM entries WHERE answer IS NULL AND date IS NULL"));
        }
        QSqlQuery sizeOf, upsertAnswer, selectAnswer, oldest, remove, upsertDate, selectDate, clearAnswer,
            clearAnswers, clearDates, dropEmptyRows;
    };

    bool open()
    {
        const QFileInfo info(m_path);
        if (info.exists() && !info.isFile())
            return false;
        if (!info.exists()) {
            QFile file(m_path);
            if (!file.open(QIODevice::WriteOnly))
                return false;
        }
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        db.setDatabaseName(m_path);
        if (!db.open())
            return false;
        QSqlQuery setup(db);
        // WAL with normal syncing: every store is one atomic transaction that survives a crash of
        // the client, without a full file sync per store.
        // An 8 MiB page cache keeps the key index's inner pages in memory at any size the bound allows.
        if (!setup.exec(QStringLiteral("PRAGMA journal_mode = WAL")) ||
            !setup.exec(QStringLiteral("PRAGMA synchronous = NORMAL")) ||
            !setup.exec(QStringLiteral("PRAGMA cache_size = -8192")))
            return false;
        for (const char *statement : kSchema) {
            if (!setup.exec(QString::fromLatin1(statement)))
                return false;
        }
        if (!setup.exec(QStringLiteral("SELECT total(size), max(stored) FROM entries")) || !setup.next())
            return false;
        m_total = setup.value(0).toLongLong();
        m_sequence = setup.value(1).toLongLong();
        setup.finish();

        m_statements = std::make_unique<Statements>(db);
        if (!m_statements->prepare())
            return false;
        m_open = true;
        m_damaged = false;
        return true;
    }

    // Keeps an unusable file beside as "cache.db.corrupt" (replacing an earlier one), so that a new
    // database can take its place.
    void setAside()
    {
        const QString aside = m_path + QStringLiteral(".corrupt");
        const QFileInfo old(aside);
        if (old.isDir())
            QDir(aside).removeRecursively();
        else if (old.exists())
            QFile::remove(aside);
        QDir().rename(m_path, aside);
        QFile::remove(m_path + QStringLiteral("-wal"));
        QFile::remove(m_path + QStringLiteral("-shm"));
        DEBUG_LOG_BOX(lcCommon(), QStringLiteral("offline cache unreadable, replaced"));
    }

    bool run(QSqlQuery &query)
    {
        if (query.exec())
            return true;
        const QString code = query.lastError().nativeErrorCode();
        if (code == kSqliteCorrupt || code == kSqliteNotADatabase)
            m_damaged = true;
        return false;
    }

    // A database found damaged while in use is replaced by an empty one.
    void recoverIfDamaged()
    {
        if (!m_damaged)
            return;
        close();
        setAside();
        if (!open())
            close();
    }

    bool begin() { return QSqlDatabase::database(kConnection, false).transaction(); }
    bool commit() { return QSqlDatabase::database(kConnection, false).commit(); }
    void rollback()
    {
        if (m_open)
            QSqlDatabase::database(kConnection, false).rollback();
    }

    // Drops the answers stored longest ago until total (the total after the current store) is
    // within the limit.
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

    QString m_path;
    bool m_open = false;
    bool m_damaged = false;
    qint64 m_total = 0;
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
