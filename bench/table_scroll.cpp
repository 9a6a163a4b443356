// Scrolls a table of 1,000 news-like rows (picture placeholder, title, two-line summary, view count)
// from top to bottom in steps of 40 px. Each step sets the offset and runs the repaints that it left
// pending (as the event loop would), so the time covers recycling, binding, placing, moving the drawn
// pixels and painting what they uncover. A Qt list view of the same rows and heights, scrolled the
// same way in the same run, is the floor. Prints the median and 99th percentile per step of both,
// their ratio, the paints of row widgets per step, and the most cell widgets held against the most
// rows on screen.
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
#include <QListWidget>
#include <QPixmap>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace {
class NewsRowCell : public TableViewCell
{
public:
    NewsRowCell() : TableViewCell(Style::Default, "NewsRow")
    {
        picture = new QLabel(contentView());
        picture->setGeometry(10, 10, 100, 70);
        QPixmap placeholder(100, 70);
        placeholder.fill(QColor(230, 230, 230));
        picture->setPixmap(placeholder);
        title = label(16, QColor(18, 18, 18), false);
        title->setGeometry(120, 8, 245, 22);
        summary = label(13, QColor(120, 120, 120), true);
        summary->setGeometry(120, 32, 245, 36);
        clicks = label(11, QColor(160, 160, 160), false);
        clicks->setGeometry(120, 68, 245, 16);
    }

    void bind(const QString &t, const QString &s, int count)
    {
        title->setText(t);
        summary->setText(s);
        clicks->setText(QString::fromUtf8("%1人浏览").arg(count));
    }

private:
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

QString titleOf(int row)
{
    return QString::fromUtf8("第%1条：职业联赛春季赛常规赛第二周战报").arg(row + 1);
}

QString summaryText()
{
    return QString::fromUtf8("本周比赛中多支队伍表现亮眼，新版本改动让下路对线节奏明显加快，"
                             "解说认为季后赛格局仍有很大变数。");
}

QPixmap placeholder()
{
    QPixmap pixmap(100, 70);
    pixmap.fill(QColor(230, 230, 230));
    return pixmap;
}

constexpr int kRows = 1000;
constexpr int kRowHeight = 90;

class NewsRows : public TableViewDataSource, public TableViewDelegate
{
public:
    int numberOfRowsInSection(TableView *, int) override { return kRows; }
    TableViewCell *cellForRowAtIndexPath(TableView *table, const IndexPath &ip) override
    {
        auto *cell = static_cast<NewsRowCell *>(table->dequeueReusableCell("NewsRow"));
        if (!cell)
            cell = new NewsRowCell;
        cell->bind(titleOf(ip.row), summaryText(), 1000 + ip.row * 7);
        return cell;
    }
    qreal heightForRowAtIndexPath(TableView *, const IndexPath &) override { return kRowHeight; }
};

// Records which widgets receive paint events; read between steps, outside the timed part.
class PaintRecorder : public QObject
{
public:
    std::vector<const QObject *> painted;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted.push_back(watched);
        return false;
    }
};

// The cell a widget belongs to, or nullptr.
const QObject *cellOf(const QObject *object, const std::set<const QObject *> &cells)
{
    for (; object; object = object->parent()) {
        if (cells.count(object))
            return object;
    }
    return nullptr;
}

// Runs the repaints a step left pending, as the event loop would, without forcing a full repaint.
void flushRepaints()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

bool waitExposed(QWidget &w)
{
    QElapsedTimer wait;
    wait.start();
    while (!(w.windowHandle() && w.windowHandle()->isExposed()) && wait.elapsed() < 5000)
        QApplication::processEvents();
    return w.windowHandle() && w.windowHandle()->isExposed();
}

double percentile(std::vector<double> sorted, double p)
{
    std::sort(sorted.begin(), sorted.end());
    const size_t index = std::min(sorted.size() - 1, size_t(p * (sorted.size() - 1) + 0.5));
    return sorted[index];
}

const char *verdict(bool met)
{
    return met ? "goal met" : "goal missed";
}
// 1,000 news rows, each with its own picture on the portal.
class PictureRows : public TableViewDataSource, public TableViewDelegate
{
public:
    explicit PictureRows(const QString &cacheHost) : m_host(cacheHost) {}
    static constexpr int kRows = 1000;
    QString picture(int row) const { return m_host + QStringLiteral("/pic/240x180/bench-%1.jpg").arg(row); }
    int numberOfRowsInSection(TableView *, int) override { return kRows; }
    TableViewCell *cellForRowAtIndexPath(TableView *table, const IndexPath &ip) override
    {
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
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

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
    loader->setDiskCacheFolder(folder.path() + QStringLiteral("/ImageCache"));
    loader->clearMemory();
    PictureRows rows(portal->baseUrl(Portal::Service::Cache));

    // Every picture into the disk cache first.
    int done = 0;
    int failed = 0;
    for (int row = 0; row < PictureRows::kRows; ++row)
        loader->load(rows.picture(row),
                     [&done, &failed](const QImage &image, const QUrl &, ImageLoader::CacheType) {
                         ++done;
                         failed += image.isNull() ? 1 : 0;
                     });
    QElapsedTimer wait;
    wait.start();
    while (done < PictureRows::kRows && wait.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (done < PictureRows::kRows || failed > 0) {
        std::printf("table_scroll (pictures): %d of %d pictures loaded, %d failed\n", done,
                    PictureRows::kRows, failed);
        return false;
    }
    loader->clearMemory();

    TableView table;
    table.resize(375, 667);
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.show();
    if (!waitExposed(table))
        return false;
    table.reloadData();
    table.repaint();
    QApplication::processEvents();
    const qint64 peakBefore = memoryKiB("VmHWM:");

    std::vector<double> steps;
    qint64 mostCost = 0;
    QElapsedTimer timer;
    const qreal bottom = table.maximumContentOffset().y();
    for (qreal y = 40; y <= bottom + 39; y += 40) {
        timer.start();
        table.setContentOffset(QPointF(0, std::min(y, bottom)));
        flushRepaints();
        steps.push_back(timer.nsecsElapsed() / 1e6);
        // Pictures decoded from the disk arrive between steps, as they would between frames.
        QApplication::processEvents();
        mostCost = std::max(mostCost, loader->memoryCost());
    }
    const qint64 peakAfter = memoryKiB("VmHWM:");
    const double p99 = percentile(steps, 0.99);
    const double median = percentile(steps, 0.5);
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    NewsRows rows;
    TableView table;
    table.resize(375, 667);
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.show();

    // The floor: a Qt list view of the same rows and heights, painted by its delegate.
    QListWidget list;
    list.resize(375, 667);
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setUniformItemSizes(true);
    list.setIconSize(QSize(100, 70));
    const QIcon icon(placeholder());
    for (int r = 0; r < kRows; ++r) {
        auto *item = new QListWidgetItem(icon, titleOf(r) + "\n" + summaryText(), &list);
        item->setSizeHint(QSize(375, kRowHeight));
    }
    list.show();

    if (!waitExposed(table) || !waitExposed(list)) {
        std::fprintf(stderr, "table_scroll: the windows were never exposed\n");
        return 1;
    }
    table.reloadData();
    table.repaint();
    list.repaint();
    PaintRecorder recorder;
    qApp->installEventFilter(&recorder);

    std::vector<double> tableSteps;
    std::vector<double> listSteps;
    int mostVisible = 0;
    int mostWidgets = 0;
    long rowPaints = 0;
    long keptRowPaints = 0;
    QElapsedTimer timer;
    const qreal bottom = table.maximumContentOffset().y();
    QScrollBar *bar = list.verticalScrollBar();
    for (qreal y = 40; y <= bottom + 39; y += 40) {
        const qreal next = std::min(y, bottom);
        // The rows wholly on screen before the step, by cell widget and row: a move cannot uncover
        // any part of them, so they need no paint (rows partly shown get their uncovered strip).
        std::map<const QObject *, IndexPath> before;
        for (TableViewCell *cell : table.visibleCells()) {
            if (table.rect().contains(cell->geometry()))
                before[cell] = *table.indexPathForCell(cell);
        }
        recorder.painted.clear();

        timer.start();
        table.setContentOffset(QPointF(0, next));
        flushRepaints();
        tableSteps.push_back(timer.nsecsElapsed() / 1e6);

        // Paints of row widgets, and of rows wholly shown before that still show the same row.
        std::set<const QObject *> cells;
        for (TableViewCell *cell : table.visibleCells())
            cells.insert(cell);
        for (const QObject *object : recorder.painted) {
            const QObject *cell = cellOf(object, cells);
            if (!cell)
                continue;
            ++rowPaints;
            auto was = before.find(cell);
            if (was != before.end() &&
                table.indexPathForCell(static_cast<const TableViewCell *>(cell)) == was->second)
                ++keptRowPaints;
        }
        mostVisible = std::max(mostVisible, int(table.visibleCells().size()));
        mostWidgets = std::max(mostWidgets, table.cellWidgetCount());

        timer.start();
        bar->setValue(int(next));
        flushRepaints();
        listSteps.push_back(timer.nsecsElapsed() / 1e6);
    }
    qApp->removeEventFilter(&recorder);

    const double median = percentile(tableSteps, 0.5);
    const double p99 = percentile(tableSteps, 0.99);
    const double worst = *std::max_element(tableSteps.begin(), tableSteps.end());
    const double floorMedian = percentile(listSteps, 0.5);
    const double floorP99 = percentile(listSteps, 0.99);
    const double ratio = floorMedian > 0 ? median / floorMedian : 0;
    const double steps = double(tableSteps.size());
    std::printf("table_scroll: %d rows of %d px, 375 x 667 view, %zu steps of 40 px; floor: QListWidget of "
                "the same rows\n",
                kRows, kRowHeight, tableSteps.size());
    std::printf("| measure                          | table    | floor    | goal     |\n");
    std::printf("|----------------------------------|----------|----------|----------|\n");
    std::printf("| median per step (ms)             | %8.3f | %8.3f | <= 2x    | %s (%.2fx)\n", median,
                floorMedian, verdict(ratio <= 2.0), ratio);
    std::printf("| 99th percentile (ms)             | %8.3f | %8.3f | < 4      | %s\n", p99, floorP99,
                verdict(p99 < 4.0));
    std::printf("| slowest step (ms)                | %8.3f | %8.3f |          |\n", worst,
                *std::max_element(listSteps.begin(), listSteps.end()));
    std::printf("| row-widget paints per step       | %8.2f |          |          |\n", rowPaints / steps);
    std::printf("| repaints of rows wholly shown    | %8.2f |          | 0        | %s\n",
                keptRowPaints / steps, verdict(keptRowPaints == 0));
    std::printf("| most rows on screen              | %8d |          |          |\n", mostVisible);
    std::printf("| most cell widgets                | %8d |          | < %-6d | %s\n", mostWidgets,
                2 * mostVisible, verdict(mostWidgets < 2 * mostVisible));
    // A figure is information, never a failure: only a benchmark that cannot run exits non-zero.
    return scrollNewsRowsWithPictures(p99) ? 0 : 1;
}
