// From the start of a process to the first channel's first page bound and painted: the client
// (first_list_client, beside this one, which links what the client links) started against the
// stand-in portal on loopback, with a fresh data folder (cold, a first start) and with the
// folder of an earlier start (warm, a second start). The floor, measured in the same run, is a program
// of its own (first_list_floor, beside this one) that links Qt Widgets alone and paints one window of
// 20 labels in the client's CJK font showing the titles of the first channel's first page (its 10
// titles, twice). The glyphs a text needs are pages of the font file that any program showing that
// text maps (some 4 MiB for these titles), so the floor shows the text of the client's first screen
// and the ratio shows the client's own cost: the floor maps as many pages of the regular face as the
// client does at its first list. For reference it also runs with 20 short numbered labels, whose few
// glyphs map far fewer font pages. Each is a process of its own, started by this program, which runs
// the portal and takes the time from starting the process to the child's report that it painted;
// the child reports its peak memory (VmHWM) at that moment.
//
// Prints the median of the runs of each, the ratios of wall time and peak memory to the floor, and
// the goals (2x the floor's wall time, 1.5x its peak memory). Exits non-zero only when it cannot run.
#include "BenchClient.h"
#include "PortalFixture.h"
#include "SampleData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {
constexpr int kRuns = 9;
constexpr int kChildTimeoutMs = 60000;
constexpr double kWallGoal = 2.0;
constexpr double kMemoryGoal = 1.5;
constexpr int kPageRows = 10;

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

void print(const char *name, const Sample &sample, const Sample &floor, const Sample &numbered)
{
    const auto ratios = [&sample](const Sample &base) {
        return std::pair(sample.ms / std::max(base.ms, 0.001),
                         double(sample.peakKiB) / double(std::max(base.peakKiB, 1L)));
    };
    const auto [wall, memory] = ratios(floor);
    const auto [wallNumbered, memoryNumbered] = ratios(numbered);
    std::printf("%-22s %9.1f ms %9.1f MiB   wall x%.2f (goal x%.1f)   memory x%.2f (goal x%.1f)   %s   "
                "(numbered labels: wall x%.2f, memory x%.2f)\n",
                name, sample.ms, double(sample.peakKiB) / 1024.0, wall, kWallGoal, memory, kMemoryGoal,
                wall <= kWallGoal && memory <= kMemoryGoal ? "goal met" : "goal missed", wallNumbered,
                memoryNumbered);
}

// The titles of the first channel's first page, as the portal lists them.
QStringList firstPageTitles()
{
    SampleData data;
    QString error;
    QStringList titles;
    if (!data.load(Portal::dataDir(), {}, &error))
        return titles;
    for (const SampleData::Item *item : data.channelItems(1)) {
        if (titles.size() == kPageRows)
            break;
        titles << item->row.value(QStringLiteral("title")).toString();
    }
    return titles;
}
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    PortalFixture portal;
    if (!portal.isRunning()) {
        std::fprintf(stderr, "first_list: the stand-in portal did not start\n");
        return 1;
    }
    const QString hostList = BenchClient::hostList();
    const QString clientProgram =
        QCoreApplication::applicationDirPath() + QStringLiteral("/first_list_client");
    const QString floorProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/first_list_floor");
    for (const QString &program : {clientProgram, floorProgram}) {
        if (!QFileInfo(program).isExecutable()) {
            std::fprintf(stderr, "first_list: the program %s is missing\n", qPrintable(program));
            return 1;
        }
    }

    const QStringList titles = firstPageTitles();
    if (titles.isEmpty()) {
        std::fprintf(stderr, "first_list: the portal's sample data lists no first page\n");
        return 1;
    }

    std::vector<Sample> floors, numbereds, colds, warms;
    for (int run = 0; run < kRuns; ++run) {
        QTemporaryDir folder;
        const QStringList client{QStringLiteral("--data-dir"),    folder.path(),
                                 QStringLiteral("--hosts"),       hostList,
                                 QStringLiteral("--window-size"), QStringLiteral("375x667")};
        const std::optional<Sample> floor = measure(floorProgram, titles);
        const std::optional<Sample> numbered = measure(floorProgram, {});
        const std::optional<Sample> cold = measure(clientProgram, client);
        const std::optional<Sample> warm = measure(clientProgram, client);
        if (!floor || !numbered || !cold || !warm) {
            std::fprintf(stderr, "first_list: run %d did not report (floors %s, cold %s, warm %s)\n", run + 1,
                         floor && numbered ? "ok" : "none", cold ? "ok" : "none", warm ? "ok" : "none");
            return 1;
        }
        floors.push_back(*floor);
        numbereds.push_back(*numbered);
        colds.push_back(*cold);
        warms.push_back(*warm);
    }
    const Sample floor = median(floors);
    const Sample numbered = median(numbereds);
    std::printf("first_list: process start to the first channel's first page painted, median of %d runs\n",
                kRuns);
    std::printf("%-22s %9.1f ms %9.1f MiB   (the first page's titles; goals: wall within x%.1f, peak "
                "memory within x%.1f)\n",
                "floor", floor.ms, double(floor.peakKiB) / 1024.0, kWallGoal, kMemoryGoal);
    std::printf("%-22s %9.1f ms %9.1f MiB   (20 numbered labels, for reference)\n", "floor, numbered",
                numbered.ms, double(numbered.peakKiB) / 1024.0);
    print("client, cold folder", median(colds), floor, numbered);
    print("client, warm folder", median(warms), floor, numbered);
    return 0;
}
