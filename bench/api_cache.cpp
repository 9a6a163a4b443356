// Cost of storing and looking up one GET answer in the offline cache with 100, 10,000 and 100,000
// answers present: the SQLite cache (APICache) beside a whole property-list file that is read,
// changed and rewritten atomically on every store.
//
// Run: build/bench/bench_api_cache

#include "Common/APICache.h"
#include "Foundation/DataFolder.h"
#include "Foundation/Json.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Settings.h"
#include "TestDataFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrl>

#include <cstdio>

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

struct Result
{
    double storeUs = 0;
    double lookupUs = 0;
    double fillSeconds = 0;
    int iterations = 0;
};

Result benchSqlite(int present, int iterations)
{
    TestDataFolder folder;
    Result result;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < present; ++i)
        APICache::cacheJSONObject(answer(i), request(i));
    result.fillSeconds = timer.nsecsElapsed() / 1e9;

    qint64 storeNs = 0;
    qint64 lookupNs = 0;
    for (int i = 0; i < iterations; ++i) {
        const int n = present + i;
        timer.restart();
        if (!APICache::cacheJSONObject(answer(n), request(n)))
            qFatal("store failed");
        storeNs += timer.nsecsElapsed();
        timer.restart();
        // a lookup of an answer stored earlier, spread over the whole table
        if (APICache::cachedJSONObjectForURLRequest(request((i * 7919) % present)).isUndefined())
            qFatal("lookup failed");
        lookupNs += timer.nsecsElapsed();
    }
    result.storeUs = storeNs / 1e3 / iterations;
    result.lookupUs = lookupNs / 1e3 / iterations;
    result.iterations = iterations;
    APICache::close();
    return result;
}

Result benchPlist(int present, int iterations)
{
    TestDataFolder folder;
    const QString path = DataFolder::documentPath(QStringLiteral("cache.db"));
    Result result;
    QElapsedTimer timer;
    timer.start();
    QVariantMap all;
    for (int i = 0; i < present; ++i)
        all.insert(APICache::getCachedKeyForRequest(request(i)), Json::compact(answer(i)));
    PropertyList::writeFile(path, all);
    result.fillSeconds = timer.nsecsElapsed() / 1e9;

    qint64 storeNs = 0;
    qint64 lookupNs = 0;
    for (int i = 0; i < iterations; ++i) {
        const int n = present + i;
        timer.restart();
        QVariantMap map = PropertyList::readFile(path).toMap();
        map.insert(APICache::getCachedKeyForRequest(request(n)), Json::compact(answer(n)));
        if (!PropertyList::writeFile(path, map))
            qFatal("plist write failed");
        storeNs += timer.nsecsElapsed();
        timer.restart();
        const QVariantMap read = PropertyList::readFile(path).toMap();
        const QByteArray bytes =
            read.value(APICache::getCachedKeyForRequest(request((i * 7919) % present))).toByteArray();
        if (Json::parse(bytes).isUndefined())
            qFatal("plist lookup failed");
        lookupNs += timer.nsecsElapsed();
    }
    result.storeUs = storeNs / 1e3 / iterations;
    result.lookupUs = lookupNs / 1e3 / iterations;
    result.iterations = iterations;
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Settings::setCacheMaxBytes(1LL << 30); // no eviction while measuring

    const int sizes[] = {100, 10'000, 100'000};
    const int sqliteIterations = 2000;
    const int plistIterations[] = {200, 20, 3};

    Result sqlite[3];
    Result plist[3];
    for (int s = 0; s < 3; ++s) {
        sqlite[s] = benchSqlite(sizes[s], sqliteIterations);
        plist[s] = benchPlist(sizes[s], plistIterations[s]);
    }

    std::printf("offline cache: store + lookup of one answer (~%lld bytes), times per operation\n\n",
                static_cast<long long>(Json::compact(answer(1)).size()));
    std::printf("%8s | %12s %12s %12s %6s | %12s %12s %12s %6s\n", "entries", "sqlite store", "lookup",
                "total", "iters", "plist store", "lookup", "total", "iters");
    for (int s = 0; s < 3; ++s) {
        std::printf("%8d | %10.1fus %10.1fus %10.1fus %6d | %10.1fms %10.1fms %10.1fms %6d\n", sizes[s],
                    sqlite[s].storeUs, sqlite[s].lookupUs, sqlite[s].storeUs + sqlite[s].lookupUs,
                    sqlite[s].iterations, plist[s].storeUs / 1e3, plist[s].lookupUs / 1e3,
                    (plist[s].storeUs + plist[s].lookupUs) / 1e3, plist[s].iterations);
    }
    const double sqliteRatio =
        (sqlite[2].storeUs + sqlite[2].lookupUs) / (sqlite[0].storeUs + sqlite[0].lookupUs);
    const double plistRatio = (plist[2].storeUs + plist[2].lookupUs) / (plist[0].storeUs + plist[0].lookupUs);
    std::printf("\nratio 100,000 vs 100: sqlite %.2fx (goal <= 1.5x: %s), plist %.0fx\n", sqliteRatio,
                sqliteRatio <= 1.5 ? "goal met" : "goal missed", plistRatio);
    std::printf("plist vs sqlite at 100,000: %.0fx\n",
                (plist[2].storeUs + plist[2].lookupUs) / (sqlite[2].storeUs + sqlite[2].lookupUs));
    std::printf("fill time of 100,000 entries: sqlite %.1fs (one store each), plist %.1fs (one write)\n",
                sqlite[2].fillSeconds, plist[2].fillSeconds);
    // A figure is information, never a failure: only a benchmark that cannot run exits non-zero.
    return 0;
}
