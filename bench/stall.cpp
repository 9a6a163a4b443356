// The longest stall of the client's main loop while it takes huge but valid answers from the stand-in
// portal: a channel list of 20,000 and of 40,000 channels, a news list with 20,000 banner pictures,
// a news list answer near the 64 MiB cap of an answer, a page of comments whose bodies hold
// 200,000 characters each, a news list whose rows carry texts of 100,000 characters, a message HUD of
// 200,000 characters, hot keywords of 300,000 characters each, a picture set with 3,000 related sets turned
// to its related-sets page (beside one with 5, to show that memory does not grow with the sets that are never
// shown); and ordinary answers while the offline cache's file is of 0 bytes, its log is garbage or a sparse
// file of 4 GiB, or another process holds a lock on it (the case's first start, not measured, lays the cache
// out); the star of a cosplay album whose answer carries a 17 MB page address, and a start on a valid
// defaults file of 60 MiB. Each case is one start of the client in a process of its own (started by this
// program, which runs the portal and serves the answer); inside it a watchdog thread watches a heartbeat that
// a 5 ms timer of the main loop beats, and records the longest time without a beat, from the end of the
// launch until the case's answer is bound and 1 s has passed (or 120 s at most).
//
// Goal: no main-loop stall over 100 ms, and the related-sets page of 3,000 sets within a few MB of the
// peak memory of the page of 5. Prints each figure beside the goal; exits non-zero only when it cannot
// run.
#include "AppDelegate.h"
#include "Articles/NewsCommentViewController.h"
#include "Articles/NewsIndexViewController.h"
#include "Articles/NewsKeywordsViewController.h"
#include "Articles/NewsListViewController.h"
#include "BenchClient.h"
#include "Common/AAAHUD.h"
#include "Common/JVTapableImageView.h"
#include "Common/QXTabBarViewController.h"
#include "Gallery/CosDetailViewController.h"
#include "Gallery/PicturePageViewController.h"
#include "Gallery/RelevantPicViewController.h"
#include "PeakMemory.h"
#include "PortalFixture.h"

#include "Foundation/PropertyList.h"
#include "Foundation/Settings.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "UI/WebView.h"
#include "UI/Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

namespace {
constexpr double kGoalMs = 100;
constexpr double kRelatedMemoryGoalMB = 10;
constexpr int kBeatMs = 5;
constexpr int kSettleMs = 1000;
constexpr int kCaseLimitMs = 120000;

// The heartbeat of the main loop, watched from a thread of its own.
class Watchdog
{
public:
    Watchdog()
    {
        m_clock.start();
        m_lastBeat = m_clock.nsecsElapsed();
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                const qint64 gap = m_clock.nsecsElapsed() - m_lastBeat.load();
                if (gap > m_longest.load())
                    m_longest = gap;
            }
        });
    }
    ~Watchdog()
    {
        m_stop = true;
        m_thread.join();
    }
    void beat() { m_lastBeat = m_clock.nsecsElapsed(); }
    double longestMs() const { return double(m_longest.load()) / 1e6; }

private:
    QElapsedTimer m_clock;
    std::atomic<qint64> m_lastBeat{0};
    std::atomic<qint64> m_longest{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// With --related: opens the picture set "8001" over the news index and, once its pictures are bound,
// turns to the page after its last picture (the related-sets page). True when that page shows all of
// its tiles' pictures.
bool showRelatedSets(NewsIndexViewController *index, QPointer<PicturePageViewController> &pager)
{
    if (!pager) {
        pager = new PicturePageViewController;
        pager->bindData({{"aid", "8001"}});
        index->navigationController()->pushViewController(pager, false);
        return false;
    }
    const QList<ViewController *> shown = pager->viewControllers();
    if (pager->picData().isEmpty() || shown.isEmpty())
        return false;
    auto *related = qobject_cast<RelevantPicViewController *>(shown.first());
    if (!related) {
        if (ViewController *after = pager->viewControllerAfterViewController(pager, shown.first()))
            pager->setViewControllers({after}, PageViewController::NavigationDirection::Forward, false);
        return false;
    }
    for (JVTapableImageView *tile : related->tiles())
        if (!tile->hasImage())
            return false;
    return true;
}

// The client: runs until the first page of the news index holds rows (with --comments: then opens the
// comment screen of an item and runs until it holds comments; with --related: then opens a picture
// set's related-sets page and runs until its pictures are shown), or the limit, then 1 s more, and
// prints "stall <longest ms> <1 when bound> <peak memory in KiB>".
int runClient(AppDelegate &delegate)
{
    const QStringList arguments = QApplication::arguments();
    if (!delegate.didFinishLaunching())
        return 1;
    Watchdog watchdog;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&watchdog] { watchdog.beat(); });
    beat.start(kBeatMs);
    QElapsedTimer since;
    since.start();
    bool bound = false;
    const bool comments = arguments.contains(QStringLiteral("--comments"));
    QPointer<NewsCommentViewController> commentScreen;
    const bool related = arguments.contains(QStringLiteral("--related"));
    QPointer<PicturePageViewController> pager;
    const bool hud = arguments.contains(QStringLiteral("--hud"));
    const bool keywords = arguments.contains(QStringLiteral("--keywords"));
    QPointer<NewsKeywordsViewController> keywordScreen;
    const bool favourite = arguments.contains(QStringLiteral("--favourite"));
    QPointer<CosDetailViewController> album;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        NewsIndexViewController *index = BenchClient::newsIndex(delegate);
        const auto *page =
            index ? qobject_cast<NewsListViewController *>(index->newsListViewControllerArray().value(0))
                  : nullptr;
        if (!bound && page && !page->list().isEmpty()) {
            // --hud: a message HUD of 200,000 characters over the first page.
            if (hud) {
                AAAHUD::showMessageHUD(QStringLiteral("很长的提示信息，").repeated(25000), Window::current(),
                                       10);
                bound = true;
                QTimer::singleShot(kSettleMs, qApp, &QCoreApplication::quit);
                return;
            }
            // --keywords: the hot keywords screen, until its grid holds the keywords.
            if (keywords && !keywordScreen) {
                keywordScreen = new NewsKeywordsViewController;
                index->navigationController()->pushViewController(keywordScreen, false);
            }
            if (keywords) {
                if (!keywordScreen->keywordButtons().isEmpty()) {
                    bound = true;
                    QTimer::singleShot(kSettleMs, qApp, &QCoreApplication::quit);
                }
                return;
            }
            // --favourite: the cosplay album "3004", and its star once its answer is bound.
            if (favourite && !album) {
                album = new CosDetailViewController;
                album->bindData({{"aid", "3004"}, {"typechild", "cos"}});
                index->navigationController()->pushViewController(album, false);
            }
            if (favourite) {
                if (album->hasNewsData()) {
                    album->collectButton()->click();
                    bound = true;
                    QTimer::singleShot(kSettleMs, qApp, &QCoreApplication::quit);
                }
                return;
            }
            if (comments && !commentScreen) {
                commentScreen = new NewsCommentViewController;
                commentScreen->bindData({{"aid", "1001"}, {"title", "评论"}});
                index->navigationController()->pushViewController(commentScreen, false);
            }
            const bool relatedShown = !related || showRelatedSets(index, pager);
            if ((!comments || !commentScreen->data().isEmpty()) && relatedShown) {
                bound = true;
                QTimer::singleShot(kSettleMs, qApp, &QCoreApplication::quit);
            }
        }
        if (since.elapsed() > kCaseLimitMs)
            QCoreApplication::quit();
    });
    check.start(20);
    QApplication::exec();
    std::printf("stall %.1f %d %ld\n", watchdog.longestMs(), bound ? 1 : 0, peakMemoryKiB());
    std::fflush(stdout);
    return 0;
}

struct Case
{
    const char *name;
    QString path; // the answer of this path is body; none: the portal's own answers
    QByteArray body;
    bool comments = false;
    bool related = false;
    // What happens to the offline cache before the measured start: "sound" (nothing), "empty",
    // "garbage-wal", "sparse-wal", "exclusive" or "write" (a lock this process holds meanwhile); or to the
    // defaults: "big-defaults" (a valid file of 60 MiB).
    QString cache = {};
    // A further argument of the client ("--hud", "--keywords").
    const char *client = nullptr;
};

// A valid defaults file of about 60 MiB: a search history of 100,000 keywords and 80,000 favourites.
QByteArray bigDefaults()
{
    QVariantMap favourites;
    for (int i = 0; i < 80000; ++i) {
        const QString aid = QString::number(100000 + i);
        favourites.insert(aid,
                          QVariantMap{{"aid", aid},
                                      {"title", QStringLiteral("收藏的文章标题 %1").arg(i)},
                                      {"description", QStringLiteral("文章的摘要，").repeated(20)},
                                      {"html5", QStringLiteral("http://127.0.0.1:1/news/%1.html").arg(aid)},
                                      {"type", "news"},
                                      {"collectType", "news"}});
    }
    QVariantList keywords;
    for (int i = 0; i < 100000; ++i)
        keywords.append(QStringLiteral("搜索关键词%1").arg(i));
    return PropertyList::toXml(
        QVariantMap{{"CacheCollectUserInfoKey", favourites}, {"CacheSearchKeywordUserInfoKey", keywords}});
}

// An album answer whose page address holds 17 MB (of "&", 85 MB once written as XML).
QByteArray hugeAlbum()
{
    const QJsonObject item{
        {"aid", "3004"},
        {"type", "pic"},
        {"typechild", "cos"},
        {"title", "COS：花间剑士 春日限定"},
        {"html5", "http://127.0.0.1:1/cos/3004.html?" + QString(17 << 20, QLatin1Char('&'))},
        {"content", QJsonArray{QJsonObject{{"pic", "http://127.0.0.1:1/cos/3004-1.jpg"},
                                           {"info", QJsonObject{{"width", 640}, {"height", 960}}}}}}};
    return QJsonDocument(QJsonArray{item}).toJson(QJsonDocument::Compact);
}

// Damages or locks the offline cache of the data folder as the case says; the lock is held by the
// connection returned, until it goes.
std::unique_ptr<QSqlDatabase, void (*)(QSqlDatabase *)> prepareCache(const QString &folder,
                                                                     const QString &cache)
{
    auto release = [](QSqlDatabase *db) {
        if (db->isOpen())
            QSqlQuery(*db).exec(QStringLiteral("ROLLBACK"));
        db->close();
        delete db;
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    };
    std::unique_ptr<QSqlDatabase, void (*)(QSqlDatabase *)> holder(nullptr, release);
    const QString path = folder + QStringLiteral("/Documents/cache.db");
    if (cache == QLatin1String("big-defaults")) {
        QFile defaults(folder + QStringLiteral("/Preferences/defaults.plist"));
        if (defaults.open(QIODevice::WriteOnly | QIODevice::Truncate))
            defaults.write(bigDefaults());
    } else if (cache == QLatin1String("empty")) {
        QFile(path).resize(0);
    } else if (cache.endsWith(QLatin1String("-wal"))) {
        QFile log(path + QStringLiteral("-wal"));
        log.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (cache.startsWith(QLatin1String("garbage"))) {
            QByteArray bytes;
            for (int i = 0; i < 65536; ++i)
                bytes.append(char((i * 7919 + 13) & 0xff));
            log.write(bytes);
        } else {
            log.resize(4LL << 30);
        }
    } else if (cache == QLatin1String("exclusive") || cache == QLatin1String("write")) {
        holder.reset(
            new QSqlDatabase(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"))));
        holder->setDatabaseName(path);
        holder->open();
        QSqlQuery lock(*holder);
        if (cache == QLatin1String("exclusive"))
            lock.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        lock.exec(cache == QLatin1String("exclusive") ? QStringLiteral("BEGIN EXCLUSIVE")
                                                      : QStringLiteral("BEGIN IMMEDIATE"));
        lock.exec(QStringLiteral("INSERT INTO entries (key, date) VALUES ('held', 1)"));
    }
    return holder;
}

// A page of comments, each with a body of that many characters.
QByteArray commentPage(int count, int characters)
{
    QJsonArray items;
    const QString body = QStringLiteral("很长的评论内容，").repeated(characters / 8);
    for (int i = 0; i < count; ++i)
        items.append(QJsonObject{{"id", 5000 + i},
                                 {"author", QStringLiteral("网友%1").arg(i)},
                                 {"body", body},
                                 {"createtime", "1700000000"},
                                 {"ext1", "网友"},
                                 {"ext2", "0"}});
    return QJsonDocument(QJsonObject{{"items", items}, {"count", count}}).toJson(QJsonDocument::Compact);
}

QByteArray channelList(int count, const QString &apiHost)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(
            QJsonObject{{"key", QStringLiteral("频道%1").arg(i)},
                        {"value", apiHost + QStringLiteral("/app/?class=list&typeid=%1").arg(i % 8 + 1)},
                        {"state", 1}});
    return QJsonDocument(QJsonObject{{"code", 1}, {"data", QJsonObject{{"list", list}, {"new", 1}}}})
        .toJson(QJsonDocument::Compact);
}

QJsonArray rows(int count)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject{{"aid", QString::number(1000 + i)},
                                {"title", QStringLiteral("新闻标题 %1").arg(i)},
                                {"type", "news"}});
    return rows;
}

QByteArray newsList(const QJsonArray &banner, const QJsonArray &list, const QString &padding = {})
{
    QJsonObject answer{{"code", 1}, {"data", QJsonObject{{"indexpic", banner}, {"list", list}}}};
    if (!padding.isEmpty())
        answer.insert("pad", padding);
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

QByteArray bannerList(int count)
{
    QJsonArray banner;
    for (int i = 0; i < count; ++i)
        banner.append(
            QJsonObject{{"aid", QString::number(i)},
                        {"title", QStringLiteral("图片 %1").arg(i)},
                        {"type", "news"},
                        // A refused address: the benchmark measures the client, not 20,000 downloads.
                        {"litpic", QStringLiteral("http://127.0.0.1:1/pic/%1.jpg").arg(i)}});
    return newsList(banner, rows(10));
}

// A first page of rows whose title, summary and type name hold that many characters each.
QByteArray longTextRows(int count, int characters)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject{{"aid", QString::number(3000 + i)},
                                {"title", QStringLiteral("很长的标题%1，").arg(i).repeated(characters / 7)},
                                {"description", QStringLiteral("很长的摘要内容，").repeated(characters / 8)},
                                {"typename", QStringLiteral("类型").repeated(characters / 2)},
                                {"click", 100},
                                {"type", "news"}});
    return newsList({}, rows);
}

// Hot keywords of that many characters each.
QByteArray hotKeywords(int count, int characters)
{
    QJsonArray keywords;
    for (int i = 0; i < count; ++i)
        keywords.append(QStringLiteral("热门关键词%1").arg(i).repeated(characters / 6));
    return QJsonDocument(QJsonObject{{"hotkeywords", keywords}}).toJson(QJsonDocument::Compact);
}

// A picture set of two pictures with that many related sets, each with a picture of the portal.
QByteArray setWithRelatedSets(int count, const QString &cacheHost)
{
    QJsonArray related;
    for (int i = 0; i < count; ++i)
        related.append(
            QJsonObject{{"aid", 9000 + i},
                        {"litpic", cacheHost + QStringLiteral("/pic/320x240/related-%1.jpg").arg(i)},
                        {"title", QStringLiteral("相关图集 %1").arg(i)}});
    QJsonArray pictures;
    for (int i = 0; i < 2; ++i)
        pictures.append(QJsonObject{{"pic", cacheHost + QStringLiteral("/pic/640x480/own-%1.jpg").arg(i)},
                                    {"text", QStringLiteral("说明 %1").arg(i)}});
    const QJsonObject set{{"aid", 8001}, {"title", "图集"}, {"content", pictures}, {"relevant", related}};
    return QJsonDocument(QJsonArray{set}).toJson(QJsonDocument::Compact);
}

struct Measured
{
    double stallMs = 0;
    bool bound = false;
    long peakKiB = 0;
};

// Runs one case in a child process; its figures, or nothing when the child never reported.
std::optional<Measured> measure(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QByteArray output;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &loop,
                     [&] { output += child.readAllStandardOutput(); });
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(kCaseLimitMs + 30000, &loop, &QEventLoop::quit);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    loop.exec(); // the portal answers from this loop meanwhile
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
    }
    output += child.readAllStandardOutput();
    const int at = output.indexOf("stall ");
    if (at < 0)
        return std::nullopt;
    const QList<QByteArray> fields = output.mid(at + 6).split('\n').value(0).split(' ');
    return Measured{fields.value(0).toDouble(), fields.value(1) == "1", fields.value(2).toLong()};
}
} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--client") == 0)
            return BenchClient::run(argc, argv, runClient);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    PortalFixture portal;
    if (!portal.isRunning()) {
        std::fprintf(stderr, "stall: the stand-in portal did not start\n");
        return 1;
    }
    const QString apiHost = Settings::host(Settings::Host::Api);
    const QString cacheHost = Settings::host(Settings::Host::Cache);
    // Near the cap: 60 MiB of text in one answer besides its rows.
    const qint64 cap = Settings::maxResponseBytes() > 0 ? Settings::maxResponseBytes() : 64LL << 20;
    const QString padding(int(cap - (4LL << 20)), QLatin1Char('x'));

    const Case cases[] = {
        {"channel list, 20,000 channels", "/app/?class=indextitle", channelList(20000, apiHost)},
        {"channel list, 40,000 channels", "/app/?class=indextitle", channelList(40000, apiHost)},
        {"news list, 20,000 banner pictures", "/app/?class=list", bannerList(20000)},
        {"news list near the answer cap", "/app/?class=list", newsList({}, rows(10), padding)},
        {"comments of 200,000 characters each", "/comment2/api/newdata.ashx", commentPage(10, 200000), true},
        {"related-sets page, 5 sets", "/app/?aid=8001", setWithRelatedSets(5, cacheHost), false, true},
        {"related-sets page, 3,000 sets", "/app/?aid=8001", setWithRelatedSets(3000, cacheHost), false, true},
        {"offline cache sound (for comparison)", {}, {}, false, false, QStringLiteral("sound")},
        {"offline cache of 0 bytes", {}, {}, false, false, QStringLiteral("empty")},
        {"offline cache, log of garbage", {}, {}, false, false, QStringLiteral("garbage-wal")},
        {"offline cache, sparse 4 GiB log", {}, {}, false, false, QStringLiteral("sparse-wal")},
        {"offline cache, exclusive lock", {}, {}, false, false, QStringLiteral("exclusive")},
        {"offline cache, write lock", {}, {}, false, false, QStringLiteral("write")},
        {"news rows of 100,000-character texts", "/app/?class=list", longTextRows(10, 100000)},
        {.name = "a HUD of 200,000 characters",
         .path = "/app/?class=list",
         .body = newsList({}, rows(10)),
         .client = "--hud"},
        {.name = "hot keywords of 300,000 characters",
         .path = "/app2all/",
         .body = hotKeywords(9, 300000),
         .client = "--keywords"},
        {.name = "favourite of a 17 MB album answer",
         .path = "/app/?aid=3004",
         .body = hugeAlbum(),
         .client = "--favourite"},
        {.name = "start on a 60 MiB defaults file",
         .path = {},
         .body = {},
         .cache = QStringLiteral("big-defaults")},
    };
    // The peak memory of the page of 5, which the page of 3,000 is held to.
    long fewSetsKiB = 0;
    std::printf("stall: the longest main-loop stall while the client takes a huge valid answer\n");
    std::printf("%-36s %10s %12s   %s\n", "case", "answer", "longest", "goal: no stall over 100 ms");
    // "bench_stall 4" runs the fourth case alone (to profile it).
    const int only = argc > 1 ? QByteArray(argv[1]).toInt() : 0;
    int number = 0;
    for (const Case &c : cases) {
        if (only > 0 && ++number != only)
            continue;
        portal->clearFailures();
        if (!c.path.isEmpty())
            portal->setFailure(c.path, Portal::Failure::custom(c.body));
        QTemporaryDir folder;
        QStringList arguments{
            QStringLiteral("--client"), QStringLiteral("--data-dir"), folder.path(),
            QStringLiteral("--hosts"),  BenchClient::hostList(),      QStringLiteral("--window-size"),
            QStringLiteral("375x667")};
        if (c.comments)
            arguments << QStringLiteral("--comments");
        if (c.related)
            arguments << QStringLiteral("--related");
        if (!c.cache.isEmpty() && !measure(arguments)) {
            std::fprintf(stderr, "stall: the first start of the case \"%s\" did not report\n", c.name);
            return 1;
        }
        const auto holder = prepareCache(folder.path(), c.cache);
        if (c.client)
            arguments << QString::fromLatin1(c.client);
        const auto result = measure(arguments);
        if (!result) {
            std::fprintf(stderr, "stall: the case \"%s\" did not report\n", c.name);
            return 1;
        }
        std::printf("%-36s %7.1f MB %9.1f ms   %s%s\n", c.name, double(c.body.size()) / 1e6, result->stallMs,
                    result->stallMs <= kGoalMs ? "goal met" : "goal missed",
                    result->bound ? "" : " (the first page was not bound within the time limit)");
        if (c.related) {
            // Memory: the page of 3,000 sets against the page of 5 (the floor), goal within 10 MB.
            const double peakMB = double(result->peakKiB) / 1024;
            if (fewSetsKiB == 0) {
                fewSetsKiB = result->peakKiB;
                std::printf("%-36s %20.1f MB peak   (the floor of the next row)\n", "", peakMB);
            } else {
                const double grownMB = double(result->peakKiB - fewSetsKiB) / 1024;
                std::printf("%-36s %20.1f MB peak   %+.1f MB over the floor, goal: within 10 MB: %s\n", "",
                            peakMB, grownMB, grownMB <= kRelatedMemoryGoalMB ? "goal met" : "goal missed");
            }
        }
        std::fflush(stdout);
    }
    return 0;
}
