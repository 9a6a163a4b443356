#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QNetworkRequest>
#include <QString>

// The offline copy of GET answers: "cache.db" in the documents folder, an SQLite database holding,
// per cache key, the answer as compact JSON bytes and the date of the fetch (the cache-date store
// that QXCommon and JVURLCache read and write).
//
// Cache key of a request: its complete URL text with the application id and version parameters
// removed by a fixed rule (keyTextForURL), as the MD5 of the UTF-8 bytes in upper-case hex.
//
// The cache is bounded by Settings::cacheMaxBytes() (the total of the stored answers' bytes); past
// it the answers fetched longest ago are dropped until the total is at 90 % of the bound, so that a
// full cache does not evict on every store. The running total lives in the database, updated in the
// same transaction as each store and eviction, so opening reads one row whatever the cache holds.
//
// A database SQLite reports as damaged or as no database (or one of another program, whose schema
// does not fit), and a file of the cache ("-wal" and "-shm" included) that its mode keeps closed,
// count as empty and are replaced: the old file (with its "-wal" and "-shm") is kept beside as
// "cache.db.corrupt-<time stamp>", the newest three copies are kept. Any other failure to open (a
// full disk, a lock another process holds, a folder, FIFO or link in the file's place) leaves every
// file alone: the client runs without the offline copy until it is restarted or the data folder
// changes, and logs it once. An entry that does not parse counts as none.
//
// The database is opened at first use and reopened when the data folder's path changes (compared as
// text, without a look at the disk per call). Lookups run on the calling (main) thread through a
// connection of their own that never waits: a file it cannot read at once (not laid out yet,
// damaged, locked) reads as empty while the writer thread deals with it. Stores, date stores and
// removals of one entry are written in order on the writer thread, so that no SQLite write, lock or
// WAL checkpoint holds the window. A lookup right after a store sees the stored answer (pending
// entries are answered from memory until written); what a store evicts is gone for lookups once it
// is written. Operations on the whole cache (removing all answers or dates, the total, close) wait
// for the writer first.
class APICache
{
public:
    // A private answer (a reader's history) is kept like any other, marked so that erasePrivate()
    // removes it with the others.
    enum class Privacy { Shared, Private };
    // Stores the answer (an object or an array) under the request's key; false when nothing is
    // stored (another kind of value, an answer larger than the whole cache, a cache found unusable).
    // An answer larger than the whole cache also drops the older answer stored under the same key.
    // The write itself happens on the writer thread; a database error there is logged.
    static bool cacheJSONObject(const QJsonValue &object, const QNetworkRequest &request,
                                Privacy privacy = Privacy::Shared);
    // The stored answer, or an undefined value when there is none or it does not parse.
    static QJsonValue cachedJSONObjectForURLRequest(const QNetworkRequest &request);
    static QString getCachedKeyForRequest(const QNetworkRequest &request);
    // Drops the answer stored for the request, if any (its fetch date stays).
    static void removeCachedJSONObjectForURLRequest(const QNetworkRequest &request);
    // Drops every stored answer (the fetch dates stay).
    static void removeAllCacheJSONObject();
    // Removes every private answer, and the answers of the requests given (stored by an older version
    // that did not mark them private), so that none of their bytes is left in any file of the cache:
    // removed rows are overwritten, the log is emptied and the damaged copies kept beside are
    // removed. From the call on, none of them is answered. The erasure owed is recorded on disk
    // ("cache.db-erase") before it is tried on the writer thread; one that cannot be done now (a full
    // disk, a lock) is tried again after later writes, at close, and when the next run first uses
    // the cache, before any lookup can read them.
    static void erasePrivate(const QList<QNetworkRequest> &alsoRequests = {});

    // The key rule on a URL text: the text that is hashed into the key.
    static QString keyTextForURL(const QString &urlText);
    // The complete URL text of a request, as the key rule reads it.
    static QString urlTextOfRequest(const QNetworkRequest &request);

    // The date column, by key (the cache-date store of QXCommon and JVURLCache).
    static bool storeDate(const QString &key, const QDateTime &date);
    // An invalid date when none is stored.
    static QDateTime dateForKey(const QString &key);
    static void removeAllDates();

    // The total bytes of the stored answers.
    static qint64 totalBytes();
    // Returns once every change handed over so far is written (tests and benchmarks).
    static void waitForWrites();
    // Waits for the writer, closes the database; the next call opens the one of the current data
    // folder.
    static void close();
};
