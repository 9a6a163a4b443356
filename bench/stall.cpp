// The longest stall of the client's main loop while it takes huge but valid answers from the stand-in
// portal: a channel list of 20,000 and of 40,000 channels, a news list with 20,000 banner pictures,
// a news list answer near the 64 MiB cap of an answer, a page of comments whose bodies hold
// 200,000 characters each, a news list whose rows carry texts of 100,000 characters, a message HUD of
// 200,000 characters, and hot keywords of 300,000 characters each. Each case is one start of the
// client in a process of its own (started by this program, which runs the portal and serves the
// answer); inside it a watchdog thread watches a heartbeat that a 5 ms timer of the main loop beats,
// and records the longest time without a beat, from the end of the launch until the case's answer is
// bound and 1 s has passed (or 120 s at most).
//
// Goal: no main-loop stall over 100 ms. Prints each figure beside the goal; exits non-zero only when
// it cannot run.
#include "AppDelegate.h"
#include "Articles/NewsCommentViewController.h"
#include "Articles/NewsIndexViewController.h"
#include "Articles/NewsKeywordsViewController.h"
#include "Articles/NewsListViewController.h"
#include "BenchClient.h"
#include "Common/AAAHUD.h"
#include "Common/QXTabBarViewController.h"
#include "PortalFixture.h"

#include "Foundation/Settings.h"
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
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

namespace {
constexpr double kGoalMs = 100;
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

// The client: runs until the first page of the news index holds rows (with --comments: then opens the
// comment screen of an item and runs until it holds comments), or the limit, then 1 s more, and prints
// "stall <longest ms> <1 when bound>".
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
    const bool hud = arguments.contains(QStringLiteral("--hud"));
    const bool keywords = arguments.contains(QStringLiteral("--keywords"));
    QPointer<NewsKeywordsViewController> keywordScreen;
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
            if (comments && !commentScreen) {
                commentScreen = new NewsCommentViewController;
                commentScreen->bindData({{"aid", "1001"}, {"title", "评论"}});
                index->navigationController()->pushViewController(commentScreen, false);
            }
            if (!comments || !commentScreen->data().isEmpty()) {
                bound = true;
                QTimer::singleShot(kSettleMs, qApp, &QCoreApplication::quit);
            }
        }
        if (since.elapsed() > kCaseLimitMs)
            QCoreApplication::quit();
    });
    check.start(20);
    QApplication::exec();
    std::printf("stall %.1f %d\n", watchdog.longestMs(), bound ? 1 : 0);
    std::fflush(stdout);
    return 0;
}

struct Case
{
    const char *name;
    QString path;
    QByteArray body;
    bool comments = false;
    // A further argument of the client ("--hud", "--keywords").
    const char *client = nullptr;
};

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

// Runs one case in a child process; the longest stall in ms and whether the page was bound, or
// nothing when the child never reported.
std::optional<std::pair<double, bool>> measure(const QStringList &arguments)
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
    return std::make_pair(fields.value(0).toDouble(), fields.value(1) == "1");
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
    // Near the cap: 60 MiB of text in one answer besides its rows.
    const qint64 cap = Settings::maxResponseBytes() > 0 ? Settings::maxResponseBytes() : 64LL << 20;
    const QString padding(int(cap - (4LL << 20)), QLatin1Char('x'));

    const Case cases[] = {
        {"channel list, 20,000 channels", "/app/?class=indextitle", channelList(20000, apiHost)},
        {"channel list, 40,000 channels", "/app/?class=indextitle", channelList(40000, apiHost)},
        {"news list, 20,000 banner pictures", "/app/?class=list", bannerList(20000)},
        {"news list near the answer cap", "/app/?class=list", newsList({}, rows(10), padding)},
        {"comments of 200,000 characters each", "/comment2/api/newdata.ashx", commentPage(10, 200000), true},
        {"news rows of 100,000-character texts", "/app/?class=list", longTextRows(10, 100000)},
        {"a HUD of 200,000 characters", "/app/?class=list", newsList({}, rows(10)), false, "--hud"},
        {"hot keywords of 300,000 characters", "/app2all/", hotKeywords(9, 300000), false, "--keywords"},
    };
    std::printf("stall: the longest main-loop stall while the client takes a huge valid answer\n");
    std::printf("%-36s %10s %12s   %s\n", "case", "answer", "longest", "goal: no stall over 100 ms");
    // "bench_stall 4" runs the fourth case alone (to profile it).
    const int only = argc > 1 ? QByteArray(argv[1]).toInt() : 0;
    int number = 0;
    for (const Case &c : cases) {
        if (only > 0 && ++number != only)
            continue;
        portal->clearFailures();
        portal->setFailure(c.path, Portal::Failure::custom(c.body));
        QTemporaryDir folder;
        QStringList arguments{
            QStringLiteral("--client"), QStringLiteral("--data-dir"), folder.path(),
            QStringLiteral("--hosts"),  BenchClient::hostList(),      QStringLiteral("--window-size"),
            QStringLiteral("375x667")};
        if (c.comments)
            arguments << QStringLiteral("--comments");
        if (c.client)
            arguments << QString::fromLatin1(c.client);
        const auto result = measure(arguments);
        if (!result) {
            std::fprintf(stderr, "stall: the case \"%s\" did not report\n", c.name);
            return 1;
        }
        std::printf("%-36s %7.1f MB %9.1f ms   %s%s\n", c.name, double(c.body.size()) / 1e6, result->first,
                    result->first <= kGoalMs ? "goal met" : "goal missed",
                    result->second ? "" : " (the first page was not bound within the time limit)");
        std::fflush(stdout);
    }
    return 0;
}
