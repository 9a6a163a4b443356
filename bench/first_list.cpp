// From the start of a process to the first channel's first page bound and painted: the client started
// against the stand-in portal on loopback, with a fresh data folder (cold, a first start) and with the
// folder of an earlier start (warm, a second start). The floor, measured in the same run, is a program
// of its own (first_list_floor, beside this one) that links Qt Widgets alone and paints one window of
// 20 labels in the client's CJK font. Each is a process of its own, started by this program, which
// runs the portal and takes the time from starting the process to the child's report that it painted;
// the child reports its peak memory (VmHWM) at that moment.
//
// Prints the median of the runs of each, the ratios of wall time and peak memory to the floor, and
// the goals (2x the floor's wall time, 1.5x its peak memory). Exits non-zero only when it cannot run.
#include "AppDelegate.h"
#include "Articles/NewsIndexViewController.h"
#include "Articles/NewsListViewController.h"
#include "BenchClient.h"
#include "Common/QXTabBarViewController.h"
#include "PeakMemory.h"
#include "PortalFixture.h"

#include "Foundation/Settings.h"
#include "UI/NavigationController.h"
#include "UI/TableView.h"
#include "UI/WebView.h"
#include "UI/Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {
constexpr int kRuns = 5;
constexpr int kChildTimeoutMs = 60000;
constexpr double kWallGoal = 2.0;
constexpr double kMemoryGoal = 1.5;

void report()
{
    std::printf("painted %ld\n", peakMemoryKiB());
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

// Reports once a paint reaches a widget for which the test holds.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(std::function<bool(QObject *)> painted) : m_painted(std::move(painted)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Paint && m_painted(watched)) {
            m_done = true;
            // The report goes out once this paint has ended.
            QTimer::singleShot(0, qApp, report);
        }
        return false;
    }

private:
    std::function<bool(QObject *)> m_painted;
    bool m_done = false;
};

// The first page of the news index, once it is there.
NewsListViewController *firstPage(AppDelegate &delegate)
{
    Window *window = delegate.window();
    auto *tabs = window ? qobject_cast<QXTabBarViewController *>(window->rootViewController()) : nullptr;
    auto *nav = tabs ? qobject_cast<NavigationController *>(tabs->selectedViewController()) : nullptr;
    auto *index = nav ? qobject_cast<NewsIndexViewController *>(nav->viewControllers().value(0)) : nullptr;
    return index ? qobject_cast<NewsListViewController *>(index->newsListViewControllerArray().value(0))
                 : nullptr;
}

int runClient(int argc, char *argv[])
{
    WebView::prepareApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("newsclient"));
    const QStringList arguments = QApplication::arguments();
    BenchClient::configure(arguments);

    AppDelegate delegate;
    PaintWatch watch([&delegate](QObject *watched) {
        NewsListViewController *page = firstPage(delegate);
        if (!page || page->list().isEmpty() || !watched->isWidgetType())
            return false;
        const auto *widget = static_cast<QWidget *>(watched);
        return widget == page->tableView() || page->tableView()->isAncestorOf(widget);
    });
    app.installEventFilter(&watch);
    if (!delegate.didFinishLaunching())
        return 1;
    return QApplication::exec();
}

struct Sample
{
    double ms = 0;
    long peakKiB = 0;
};

// Starts a program and waits for its report; nullopt when it never reported.
std::optional<Sample> measure(const QString &program, const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    std::optional<Sample> sample;
    QElapsedTimer timer;
    QByteArray output;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &loop, [&] {
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        output += child.readAllStandardOutput();
        const int at = output.indexOf("painted ");
        if (!sample && at >= 0 && output.indexOf('\n', at) > at) {
            const QByteArray line = output.mid(at, output.indexOf('\n', at) - at);
            sample = Sample{ms, line.mid(8).trimmed().toLong()};
        }
    });
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(kChildTimeoutMs, &loop, &QEventLoop::quit);
    timer.start();
    child.start(program, arguments);
    loop.exec(); // the portal answers from this loop meanwhile
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
    }
    return sample;
}

Sample median(std::vector<Sample> samples)
{
    std::sort(samples.begin(), samples.end(), [](const Sample &a, const Sample &b) { return a.ms < b.ms; });
    Sample middle = samples.at(samples.size() / 2);
    std::vector<long> peaks;
    for (const Sample &s : samples)
        peaks.push_back(s.peakKiB);
    std::sort(peaks.begin(), peaks.end());
    middle.peakKiB = peaks.at(peaks.size() / 2);
    return middle;
}

void print(const char *name, const Sample &sample, const Sample &floor)
{
    const double wall = sample.ms / std::max(floor.ms, 0.001);
    const double memory = double(sample.peakKiB) / double(std::max(floor.peakKiB, 1L));
    std::printf("%-22s %9.1f ms %9.1f MiB   wall x%.2f (goal x%.1f)   memory x%.2f (goal x%.1f)   %s\n", name,
                sample.ms, double(sample.peakKiB) / 1024.0, wall, kWallGoal, memory, kMemoryGoal,
                wall <= kWallGoal && memory <= kMemoryGoal ? "goal met" : "goal missed");
}
} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--client") == 0)
            return runClient(argc, argv);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    PortalFixture portal;
    if (!portal.isRunning()) {
        std::fprintf(stderr, "first_list: the stand-in portal did not start\n");
        return 1;
    }
    const QString hostList = BenchClient::hostList();
    const QString self = QCoreApplication::applicationFilePath();
    const QString floorProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/first_list_floor");
    if (!QFileInfo(floorProgram).isExecutable()) {
        std::fprintf(stderr, "first_list: the floor program %s is missing\n", qPrintable(floorProgram));
        return 1;
    }

    std::vector<Sample> floors, colds, warms;
    for (int run = 0; run < kRuns; ++run) {
        QTemporaryDir folder;
        const QStringList client{QStringLiteral("--client"),
                                 QStringLiteral("--data-dir"),
                                 folder.path(),
                                 QStringLiteral("--hosts"),
                                 hostList,
                                 QStringLiteral("--window-size"),
                                 QStringLiteral("375x667")};
        const std::optional<Sample> floor = measure(floorProgram, {});
        const std::optional<Sample> cold = measure(self, client);
        const std::optional<Sample> warm = measure(self, client);
        if (!floor || !cold || !warm) {
            std::fprintf(stderr, "first_list: run %d did not report (floor %s, cold %s, warm %s)\n", run + 1,
                         floor ? "ok" : "none", cold ? "ok" : "none", warm ? "ok" : "none");
            return 1;
        }
        floors.push_back(*floor);
        colds.push_back(*cold);
        warms.push_back(*warm);
    }
    const Sample floor = median(floors);
    std::printf("first_list: process start to the first channel's first page painted, median of %d runs\n",
                kRuns);
    std::printf("%-22s %9.1f ms %9.1f MiB   (goals: wall within x%.1f, peak memory within x%.1f)\n",
                "floor (20 labels)", floor.ms, double(floor.peakKiB) / 1024.0, kWallGoal, kMemoryGoal);
    print("client, cold folder", median(colds), floor);
    print("client, warm folder", median(warms), floor);
    return 0;
}
