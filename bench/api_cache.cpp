// Cost of the offline cache (APICache) beside its floor, bare SQLite with the same pragmas and
// prepared statements, measured in the same run:
// - store plus lookup of one GET answer with 100, 10,000 and 100,000 answers present: the time the
//   calling (GUI) thread spends, and the time until every store is written by the cache's writer
//   thread (the loop's wall time including the wait for the last write, per store);
// - the first call after opening a cache of that size;
// - a store into a full cache beside a store that evicts nothing.
//
// Run: build/bench/bench_api_cache

#include "Common/APICache.h"
#include "Foundation/DataFolder.h"
#include "Foundation/Json.h"
#include "Foundation/Settings.h"
#include "TestDataFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A news-list-like answer of about 600 bytes.
QJsonValue answer(int n)
{
    QJsonArray rows;
    for (int i = 0; i < 4; ++i) {
        rows.append(QJsonObject{{"aid", QString::number(n * 10 + i)},
                                {"title", QStringLiteral("新闻标题 %1 第 %2 条").arg(n).arg(i)},
                                {"litpic", QStringLiteral("http://127.0.0.1/pic/%1.jpg").arg(n)},
                                {"pubdate", 1700000000 + n}});
    }
    return QJsonObject{{"code", 1}, {"list", rows}};
}

QNetworkRequest request(int n)
{
    return QNetworkRequest(QUrl(
        QStringLiteral("http://127.0.0.1:8801/app/list?appid=9&appver=2.1&start=%1&t=%2").arg(n).arg(n)));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

const char *verdict(bool met)
{
    return met ? "goal met" : "goal missed";
}

void fill(int count)
{
    for (int i = 0; i < count; ++i) {
        if (!APICache::cacheJSONObject(answer(i), request(i)))
            qFatal("store failed while filling");
    }
}

struct Pair
{
    double storeUs = 0;
    double lookupUs = 0;
    double writtenUs = 0; // wall time per store plus lookup until written
    double total() const { return storeUs + lookupUs; }
};

constexpr int kWarmUp = 200;

// Store plus lookup through APICache in a cache holding present answers (after a few untimed rounds,
// so that both sides are measured warm).
Pair measureCache(int present, int iterations)
{
    for (int i = 0; i < kWarmUp; ++i) {
        APICache::cacheJSONObject(answer(present + iterations + i), request(present + iterations + i));
        APICache::cachedJSONObjectForURLRequest(request(i % present));
    }
    APICache::waitForWrites();
    QElapsedTimer timer;
    QElapsedTimer wall;
    qint64 storeNs = 0;
    qint64 lookupNs = 0;
    qint64 preparedNs = 0; // making the answers and requests, not part of the figure
    wall.start();
    for (int i = 0; i < iterations; ++i) {
        const int n = present + i;
        timer.start();
        const QJsonValue value = answer(n);
        const QNetworkRequest r = request(n);
        const QNetworkRequest earlier = request((i * 7919) % present);
        preparedNs += timer.nsecsElapsed();
        timer.start();
        if (!APICache::cacheJSONObject(value, r))
            qFatal("store failed");
        storeNs += timer.nsecsElapsed();
        timer.start();
        // a lookup of an answer stored earlier, spread over the whole table
        if (APICache::cachedJSONObjectForURLRequest(earlier).isUndefined())
            qFatal("lookup failed");
        lookupNs += timer.nsecsElapsed();
    }
    APICache::waitForWrites();
    const qint64 writtenNs = wall.nsecsElapsed() - preparedNs;
    return {storeNs / 1e3 / iterations, lookupNs / 1e3 / iterations, writtenNs / 1e3 / iterations};
}

// The first call after opening (open, read the totals, one lookup), median of a few rounds.
double measureFirstCall(int present)
{
    std::vector<double> rounds;
    QElapsedTimer timer;
    for (int round = 0; round < 15; ++round) {
        APICache::close();
        const QNetworkRequest r = request((round * 7919) % present);
        timer.start();
        if (APICache::cachedJSONObjectForURLRequest(r).isUndefined())
            qFatal("first lookup failed");
        rounds.push_back(timer.nsecsElapsed() / 1e3);
    }
    return median(rounds);
}

// Bare SQLite: the same schema and pragmas, prepared statements, one transaction per store (as the
// cache does), the key and bytes made beforehand.
class Floor
{
public:
    explicit Floor(const QString &path)
    {
        if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK)
            qFatal("floor: cannot open");
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = NORMAL");
        exec("PRAGMA cache_size = -8192");
        exec("CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, answer BLOB,"
             " size INTEGER NOT NULL DEFAULT 0, stored INTEGER NOT NULL DEFAULT 0, date INTEGER)");
        prepare(&m_store, "INSERT INTO entries (key, answer, size, stored) VALUES (?, ?, ?, ?)"
                          " ON CONFLICT(key) DO UPDATE SET answer = excluded.answer, size = excluded.size,"
                          " stored = excluded.stored");
        prepare(&m_lookup, "SELECT answer FROM entries WHERE key = ?");
    }
    ~Floor()
    {
        sqlite3_finalize(m_store);
        sqlite3_finalize(m_lookup);
        sqlite3_close(m_db);
    }

    void store(const QByteArray &key, const QByteArray &bytes, qint64 sequence)
    {
        exec("BEGIN");
        sqlite3_bind_text(m_store, 1, key.constData(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_blob(m_store, 2, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
        sqlite3_bind_int64(m_store, 3, bytes.size());
        sqlite3_bind_int64(m_store, 4, sequence);
        if (sqlite3_step(m_store) != SQLITE_DONE)
            qFatal("floor: store failed");
        sqlite3_reset(m_store);
        exec("COMMIT");
    }

    QByteArray lookup(const QByteArray &key)
    {
        sqlite3_bind_text(m_lookup, 1, key.constData(), int(key.size()), SQLITE_STATIC);
        QByteArray result;
        if (sqlite3_step(m_lookup) == SQLITE_ROW)
            result = QByteArray(static_cast<const char *>(sqlite3_column_blob(m_lookup, 0)),
                                sqlite3_column_bytes(m_lookup, 0));
        sqlite3_reset(m_lookup);
        return result;
    }

private:
    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("floor: %s failed", sql);
    }
    void prepare(sqlite3_stmt **statement, const char *sql)
    {
        if (sqlite3_prepare_v2(m_db, sql, -1, statement, nullptr) != SQLITE_OK)
            qFatal("floor: cannot prepare");
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_store = nullptr;
    sqlite3_stmt *m_lookup = nullptr;
};

QByteArray keyOf(int n)
{
    return APICache::getCachedKeyForRequest(request(n)).toLatin1();
}

Pair measureFloor(int present, int iterations)
{
    TestDataFolder folder;
    Floor floor(folder.path() + QStringLiteral("/floor.db"));
    for (int i = 0; i < present; ++i)
        floor.store(keyOf(i), Json::compact(answer(i)), i + 1);
    for (int i = 0; i < kWarmUp; ++i) {
        const int n = present + iterations + i;
        floor.store(keyOf(n), Json::compact(answer(n)), n + 1);
        floor.lookup(keyOf(i % present));
    }
    QElapsedTimer timer;
    qint64 storeNs = 0;
    qint64 lookupNs = 0;
    for (int i = 0; i < iterations; ++i) {
        const int n = present + i;
        const QByteArray key = keyOf(n);
        const QByteArray bytes = Json::compact(answer(n));
        const QByteArray earlier = keyOf((i * 7919) % present);
        timer.start();
        floor.store(key, bytes, n + 1);
        storeNs += timer.nsecsElapsed();
        timer.start();
        if (floor.lookup(earlier).isEmpty())
            qFatal("floor: lookup failed");
        lookupNs += timer.nsecsElapsed();
    }
    return {storeNs / 1e3 / iterations, lookupNs / 1e3 / iterations, (storeNs + lookupNs) / 1e3 / iterations};
}

// Stores into a cache of present answers whose bound is what they take (full) or far above it.
double measureStores(int present, int iterations, bool full)
{
    TestDataFolder folder;
    Settings::setCacheMaxBytes(1LL << 40);
    fill(present);
    if (full)
        Settings::setCacheMaxBytes(APICache::totalBytes());
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < iterations; ++i) {
        if (!APICache::cacheJSONObject(answer(present + i), request(present + i)))
            qFatal("store failed");
    }
    APICache::waitForWrites();
    const double us = timer.nsecsElapsed() / 1e3 / iterations;
    APICache::close();
    return us;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    const int sizes[] = {100, 10'000, 100'000};
    const int iterations = 2000;
    Pair cache[3];
    Pair floor[3];
    double firstCall[3] = {};
    for (int s = 0; s < 3; ++s) {
        {
            TestDataFolder folder;
            Settings::setCacheMaxBytes(1LL << 40); // no eviction while measuring
            fill(sizes[s]);
            firstCall[s] = measureFirstCall(sizes[s]);
            cache[s] = measureCache(sizes[s], iterations);
            APICache::close();
        }
        floor[s] = measureFloor(sizes[s], iterations);
    }

    std::printf("offline cache: one answer of ~%lld bytes, microseconds per operation\n\n",
                static_cast<long long>(Json::compact(answer(1)).size()));
    std::printf("store + lookup (goal: within 1.3x of bare SQLite, until written)\n");
    std::printf("%8s | %9s %9s %9s | %9s | %9s %9s %9s | %6s %6s\n", "entries", "store", "lookup", "GUI",
                "written", "floor st", "floor lk", "floor", "GUI", "ratio");
    for (int s = 0; s < 3; ++s) {
        const double gui = cache[s].total() / floor[s].total();
        const double ratio = cache[s].writtenUs / floor[s].total();
        std::printf("%8d | %9.1f %9.1f %9.1f | %9.1f | %9.1f %9.1f %9.1f | %5.2fx %5.2fx %s\n", sizes[s],
                    cache[s].storeUs, cache[s].lookupUs, cache[s].total(), cache[s].writtenUs,
                    floor[s].storeUs, floor[s].lookupUs, floor[s].total(), gui, ratio, verdict(ratio <= 1.3));
    }

    std::printf("\nfirst call after opening (goal: within 2x of the first call at 100 answers)\n");
    for (int s = 0; s < 3; ++s) {
        const double ratio = firstCall[s] / firstCall[0];
        std::printf("%8d | %9.1f us | %5.2fx %s\n", sizes[s], firstCall[s], ratio, verdict(ratio <= 2.0));
    }

    const int present = 10'000;
    const double roomy = measureStores(present, iterations, false);
    const double full = measureStores(present, iterations, true);
    const double fullRatio = full / roomy;
    std::printf(
        "\nstore into a full cache of %d answers (goal: within 1.2x of a store that evicts nothing)\n",
        present);
    std::printf("full %.1f us, evicting nothing %.1f us (floor) | %.2fx %s\n", full, roomy, fullRatio,
                verdict(fullRatio <= 1.2));
    // A figure is information, never a failure: only a benchmark that cannot run exits non-zero.
    return 0;
}
