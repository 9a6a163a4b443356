// Scrolls a table of 1,000 news-like rows (picture placeholder, title, two-line summary, view count)
// from top to bottom in steps of 40 px. Each step sets the offset and repaints the table, so the time
// covers recycling, binding, placing and painting. Prints the median and 99th percentile per step and
// the most cell widgets held against the most rows on screen.
//
// The second table is 1,000 real news rows (NewsCell) with pictures from the stand-in portal, scrolled
// at the same steps once every picture is in the image loader's disk cache. Prints the 99th
// percentile per step and the peak memory, against the memory cache's limit.
#include "Articles/NewsCell.h"
#include "Network/ImageLoader.h"
#include "PortalFixture.h"
#include "TestDataFolder.h"
#include "UI/TableView.h"
#include "UI/TableViewCell.h"
#include "UI/TableViewDataSource.h"
#include "UI/TableViewDelegate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// A row of the first table, recycled under the identifier "NewsRow": its four labels are made once
// in the constructor and bind() only swaps texts, so a reused cell keeps its widgets.
class NewsRowCell : public TableViewCell
{
public:
    NewsRowCell() : TableViewCell(Style::Default, "NewsRow")
    {
        // The grey placeholder is set once and never rebound, so the plain table does no picture
        // work in any step.
        picture = new QLabel(contentView());
        picture->setGeometry(10, 10, 100, 70);
        QPixmap placeholder(100, 70);
        placeholder.fill(QColor(230, 230, 230));
        picture->setPixmap(placeholder);
        // The boxes fit a 90 px row and a 375 px view: the title spans y 8 to 30, the summary 32
        // to 68, the count 68 to 84, all from x 120 to 365.
        title = label(16, QColor(18, 18, 18), false);
        title->setGeometry(120, 8, 245, 22);
        summary = label(13, QColor(120, 120, 120), true);
        summary->setGeometry(120, 32, 245, 36);
        clicks = label(11, QColor(160, 160, 160), false);
        clicks->setGeometry(120, 68, 245, 16);
    }

    // Sets the three texts only; the count goes through "%1人浏览", so row 0 shows "1000人浏览".
    void bind(const QString &t, const QString &s, int count)
    {
        title->setText(t);
        summary->setText(s);
        clicks->setText(QString::fromUtf8("%1人浏览").arg(count));
    }

private:
    // Makes a label in the content view: plain text, so no rich-text check runs per bind; top-left
    // aligned; wrapping only when asked (the two-line summary); pixel-sized font and text colour
    // set through the palette.
    QLabel *label(int pixelSize, const QColor &color, bool wrap)
    {
        auto *l = new QLabel(contentView());
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(wrap);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QFont f = l->font();
        f.setPixelSize(pixelSize);
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, color);
        l->setPalette(p);
        return l;
    }

    QLabel *picture;
    QLabel *title;
    QLabel *summary;
    QLabel *clicks;
};

// Data source and delegate at once: 1,000 rows in one section, each 90 px high.
class NewsRows : public TableViewDataSource, public TableViewDelegate
{
public:
    int numberOfRowsInSection(TableView *, int) override { return 1000; }
    TableViewCell *cellForRowAtIndexPath(TableView *table, const IndexPath &ip) override
    {
        // The cast holds because only this class makes cells under "NewsRow"; a null dequeue means
        // no spare cell, so a new one is made.
        auto *cell = static_cast<NewsRowCell *>(table->dequeueReusableCell("NewsRow"));
        if (!cell)
            cell = new NewsRowCell;
        // Titles count from 1, and the view count grows by 7 a row: row 999 binds "第1000条…" and
        // 7993.
        cell->bind(QString::fromUtf8("第%1条：职业联赛春季赛常规赛第二周战报").arg(ip.row + 1),
                   QString::fromUtf8("本周比赛中多支队伍表现亮眼，新版本改动让下路对线节奏明显加快，"
                                     "解说认为季后赛格局仍有很大变数。"),
                   1000 + ip.row * 7);
        return cell;
    }
    qreal heightForRowAtIndexPath(TableView *, const IndexPath &) override { return 90; }
};

// Counts the paint events of the table and its cells, to show that every step really paints.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    // Installed on the application, it counts Paint events of every object, the table and all its
    // cells included; returning false lets each event through.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// 1,000 news rows, each with its own picture on the portal.
class PictureRows : public TableViewDataSource, public TableViewDelegate
{
public:
    // The second table's rows, each pointing to a picture on the portal's cache host.
    explicit PictureRows(const QString &cacheHost) : m_host(cacheHost) {}
    static constexpr int kRows = 1000;
    // One address per row, so no two rows share a picture: row 5 gives host +
    // "/pic/240x180/bench-5.jpg".
    QString picture(int row) const { return m_host + QStringLiteral("/pic/240x180/bench-%1.jpg").arg(row); }
    int numberOfRowsInSection(TableView *, int) override { return kRows; }
    TableViewCell *cellForRowAtIndexPath(TableView *table, const IndexPath &ip) override
    {
        // The cast relies on every cell queued under "NewsCell" being a NewsCell made below.
        auto *cell = static_cast<NewsCell *>(table->dequeueReusableCell("NewsCell"));
        if (!cell)
            cell = new NewsCell;
        cell->bindData(
            {{"title", QString::fromUtf8("第%1条：职业联赛春季赛常规赛第二周战报").arg(ip.row + 1)},
             {"description",
              QString::fromUtf8("本周比赛中多支队伍表现亮眼，新版本改动让下路对线节奏明显加快，"
                                "解说认为季后赛格局仍有很大变数。")},
             {"typename", QString::fromUtf8("赛事")},
             {"type", "news"},
             {"click", 1000 + ip.row * 7},
             {"read", ip.row % 3 == 0 ? 1 : 0},
             {"litpic", picture(ip.row)}});
        return cell;
    }
    qreal heightForRowAtIndexPath(TableView *, const IndexPath &) override { return 90; }

private:
    QString m_host;
};

// The process's peak and current resident memory in KiB (Linux), 0 when unknown.
qint64 memoryKiB(const char *field)
{
    // Takes the field name with its colon (as "VmHWM:"), skips that many characters and reads the
    // first number; 0 when the file does not open or lacks the field.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Declared ahead because the picture run uses it before its definition.
double percentile(std::vector<double> sorted, double p);

// Returns false when it cannot run (no portal, pictures that do not arrive). plainP99 is the plain
// rows' 99th percentile of this run: the floor the picture rows are read against.
bool scrollNewsRowsWithPictures(double plainP99)
{
    TestDataFolder folder;
    PortalFixture portal;
    if (!portal.isRunning()) {
        std::printf("table_scroll (pictures): the stand-in portal did not start\n");
        return false;
    }
    ImageLoader *loader = ImageLoader::shared();
    // The disk cache goes into the temporary data folder, so each run starts with none of these
    // pictures on disk.
    loader->setDiskCacheFolder(folder.path() + QStringLiteral("/ImageCache"));
    loader->clearMemory();
    PictureRows rows(portal->baseUrl(Portal::Service::Cache));

    // Every picture into the disk cache first.
    int done = 0;
    int failed = 0;
    // Asks for every picture at once; each callback counts one answer, and a null image counts as
    // failed.
    for (int row = 0; row < PictureRows::kRows; ++row)
        loader->load(rows.picture(row),
                     [&done, &failed](const QImage &image, const QUrl &, ImageLoader::CacheType) {
                         ++done;
                         failed += image.isNull() ? 1 : 0;
                     });
    QElapsedTimer wait;
    wait.start();
    // Runs the event loop for up to 120 s until all 1,000 answers are in.
    while (done < PictureRows::kRows && wait.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (done < PictureRows::kRows || failed > 0) {
        std::printf("table_scroll (pictures): %d of %d pictures loaded, %d failed\n", done,
                    PictureRows::kRows, failed);
        return false;
    }
    // Empties the memory cache after the preload, so the scroll must decode each picture from the
    // disk cache.
    loader->clearMemory();

    TableView table;
    table.resize(375, 667);
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.show();
    wait.restart();
    // Waits up to 5 s for the window to be exposed before the first load and paint.
    while (!(table.windowHandle() && table.windowHandle()->isExposed()) && wait.elapsed() < 5000)
        QApplication::processEvents();
    table.reloadData();
    table.repaint();
    QApplication::processEvents();
    // The baseline peak is taken after the first screen is painted, so the growth below counts
    // only the scroll.
    const qint64 peakBefore = memoryKiB("VmHWM:");

    std::vector<double> steps;
    qint64 mostCost = 0;
    QElapsedTimer timer;
    const qreal bottom = table.maximumContentOffset().y();
    // Steps of 40 px from 40 to the first value past the bottom, clamped to it so the last step
    // lands exactly at the bottom; if the content is just the rows, the bottom is 90,000 − 667 =
    // 89,333 and the steps run from 40 to 89,360, 2,234 in all.
    for (qreal y = 40; y <= bottom + 39; y += 40) {
        timer.start();
        table.setContentOffset(QPointF(0, std::min(y, bottom)));
        table.repaint();
        // Only the offset and the repaint are timed; the event processing after them falls outside
        // the step.
        steps.push_back(timer.nsecsElapsed() / 1e6);
        // Pictures decoded from the disk arrive between steps, as they would between frames.
        QApplication::processEvents();
        // The memory cache's cost is sampled after each step's decoded pictures have arrived.
        mostCost = std::max(mostCost, loader->memoryCost());
    }
    const qint64 peakAfter = memoryKiB("VmHWM:");
    const double p99 = percentile(steps, 0.99);
    const double median = percentile(steps, 0.5);
    // The memory cache's limit in bytes, turned into KiB, is the goal for both the most cost and
    // the peak growth.
    const qint64 limitKiB = loader->memoryCapacity() / 1024;
    const qint64 growthKiB = peakAfter - peakBefore;
    std::printf(
        "\ntable_scroll (pictures): 1000 NewsCell rows of 90 px with 240 x 180 JPEG pictures from the "
        "portal, all in the disk cache, %zu steps of 40 px\n",
        steps.size());
    std::printf("| measure                    | value    | goal       |\n");
    std::printf("|----------------------------|----------|------------|\n");
    std::printf("| median per step (ms)       | %8.3f |            |\n", median);
    std::printf("| 99th percentile (ms)       | %8.3f | < 8        | %s (plain rows in this run: %.3f)\n",
                p99, p99 < 8.0 ? "goal met" : "goal missed", plainP99);
    std::printf("| memory cache, most (KiB)   | %8lld | <= %-7lld | %s\n",
                static_cast<long long>(mostCost / 1024), static_cast<long long>(limitKiB),
                mostCost / 1024 <= limitKiB ? "goal met" : "goal missed");
    std::printf("| peak memory (KiB)          | %8lld |            |\n", static_cast<long long>(peakAfter));
    std::printf("| peak growth in scroll (KiB)| %8lld | <= %-7lld | %s\n", static_cast<long long>(growthKiB),
                static_cast<long long>(limitKiB), growthKiB <= limitKiB ? "goal met" : "goal missed");
    return true;
}

double percentile(std::vector<double> sorted, double p)
{
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank with rounding on a sorted copy, so the caller's vector stays as it was: with
    // 2,234 steps, p = 0.99 gives 0.99 × 2,233 + 0.5 = 2,211.2, so index 2,211.
    const size_t index = std::min(sorted.size() - 1, size_t(p * (sorted.size() - 1) + 0.5));
    return sorted[index];
}
} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless a platform is already set, so the benchmark runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    NewsRows rows;
    TableView table;
    table.resize(375, 667);
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.show();
    QElapsedTimer wait;
    wait.start();
    while (!(table.windowHandle() && table.windowHandle()->isExposed()) && wait.elapsed() < 5000)
        QApplication::processEvents();
    table.reloadData();
    table.repaint();
    // Installed after the first load and paint, so only the scroll steps' paints are counted.
    PaintCounter counter;
    qApp->installEventFilter(&counter);

    std::vector<double> steps;
    int mostVisible = 0;
    int mostWidgets = 0;
    QElapsedTimer timer;
    const qreal bottom = table.maximumContentOffset().y();
    for (qreal y = 40; y <= bottom + 39; y += 40) {
        timer.start();
        table.setContentOffset(QPointF(0, std::min(y, bottom)));
        table.repaint();
        steps.push_back(timer.nsecsElapsed() / 1e6);
        // The most rows on screen and the most cell widgets are each tracked over all steps, not
        // taken from the same step.
        mostVisible = std::max(mostVisible, int(table.visibleCells().size()));
        mostWidgets = std::max(mostWidgets, table.cellWidgetCount());
    }

    qApp->removeEventFilter(&counter);
    const double median = percentile(steps, 0.5);
    const double p99 = percentile(steps, 0.99);
    const double worst = *std::max_element(steps.begin(), steps.end());
    std::printf("table_scroll: 1000 rows of 90 px, 375 x 667 view, %zu steps of 40 px\n", steps.size());
    std::printf("| measure                 | value    | goal     |\n");
    std::printf("|-------------------------|----------|----------|\n");
    std::printf("| median per step (ms)    | %8.3f |          |\n", median);
    std::printf("| 99th percentile (ms)    | %8.3f | < 8      | %s\n", p99,
                p99 < 8.0 ? "goal met" : "goal missed");
    std::printf("| slowest step (ms)       | %8.3f |          |\n", worst);
    std::printf("| paint events per step   | %8.1f |          |\n", double(counter.paints) / steps.size());
    std::printf("| most rows on screen     | %8d |          |\n", mostVisible);
    // The goal holds when the table keeps fewer cell widgets than twice the most rows it ever
    // showed at once.
    std::printf("| most cell widgets       | %8d | < %-6d | %s\n", mostWidgets, 2 * mostVisible,
                mostWidgets < 2 * mostVisible ? "goal met" : "goal missed");
    // A figure is information, never a failure: only a benchmark that cannot run exits non-zero.
    return scrollNewsRowsWithPictures(p99) ? 0 : 1;
}
