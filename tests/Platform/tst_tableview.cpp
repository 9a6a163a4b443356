/*
 * Drives TableView through one object that serves as both data source and delegate, then checks
 * what ends up on screen. Rows serves numbered rows and records cell creation, display and
 * selection calls. makeTable wires it to a shown 375 by 667 table. verifyVisibleCells checks the
 * visible rows, cell texts and cell frames against the table's own row rectangles. The tests cover
 * cell reuse while scrolling, batch row updates, reloads, taps and drags, the infinite-scrolling
 * footer, table header and footer views, and pinned section headers, and they advance a
 * VirtualClock to let timed animations finish.
 */
#include "Foundation/Scheduler.h"
#include "UI/InfiniteScrollingView.h"
#include "UI/Label.h"
#include "UI/TableView.h"
#include "UI/TableViewCell.h"
#include "UI/TableViewDataSource.h"
#include "UI/TableViewDelegate.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace QTest {
// Lets QCOMPARE print an IndexPath as "(section, row)" when a comparison fails; QTest frees the
// returned string with delete[], hence qstrdup.
template <> inline char *toString(const IndexPath &ip)
{
    return qstrdup(qPrintable(QString("(%1, %2)").arg(ip.section).arg(ip.row)));
}
} // namespace QTest

namespace {
// Rows of text in sections; row heights vary so that offsets come from real prefix sums.
class Rows : public TableViewDataSource, public TableViewDelegate
{
public:
    QList<QStringList> sections;
    // Counts only cells built because dequeueReusableCell had none to give, so it equals the
    // number of cell widgets ever made.
    int cellsMade = 0;
    QList<IndexPath> selected;
    QList<IndexPath> displayed;
    // When false every row takes the table's rowHeight, which the content-height checks below show
    // to be 44.
    bool varyHeights = false;
    // Zero means no section headers: viewForHeaderInSection then returns nullptr.
    qreal headerHeight = 0;

    // Heights cycle 44, 64, 84 for rows 0, 1 and 2, then 44 again for row 3, and so on.
    static qreal heightOf(int row) { return 44 + (row % 3) * 20; }

    int numberOfSections(TableView *) override { return int(sections.size()); }
    int numberOfRowsInSection(TableView *, int section) override { return int(sections[section].size()); }
    TableViewCell *cellForRowAtIndexPath(TableView *table, const IndexPath &ip) override
    {
        // Cells are reused under the identifier "Row", and a new one is built only when none is
        // waiting.
        TableViewCell *cell = table->dequeueReusableCell("Row");
        if (!cell) {
            cell = new TableViewCell(TableViewCell::Style::Default, "Row");
            ++cellsMade;
        }
        // The text is set on every call, so a reused cell never keeps showing its previous row.
        cell->textLabel()->setText(sections[ip.section][ip.row]);
        return cell;
    }
    qreal heightForRowAtIndexPath(TableView *table, const IndexPath &ip) override
    {
        return varyHeights ? heightOf(ip.row) : table->rowHeight();
    }
    qreal heightForHeaderInSection(TableView *, int) override { return headerHeight; }
    QWidget *viewForHeaderInSection(TableView *, int section) override
    {
        return headerHeight > 0 ? new QLabel(QString("header %1").arg(section)) : nullptr;
    }
    void willDisplayCell(TableView *, TableViewCell *, const IndexPath &ip) override { displayed << ip; }
    void didSelectRowAtIndexPath(TableView *, const IndexPath &ip) override { selected << ip; }
};

// The prefix lets replaced data, such as "new 0", be told apart from the original "row 0".
QStringList numbered(int count, const QString &prefix = "row")
{
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << QString("%1 %2").arg(prefix).arg(i);
    return rows;
}

// The table gets the address of rows, so rows must outlive it; each test declares rows first, so
// the table is destroyed first. The data source and delegate are set before reloadData asks them
// for counts and cells.
std::unique_ptr<TableView> makeTable(Rows &rows)
{
    auto table = std::make_unique<TableView>();
    table->resize(375, 667);
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    table->show();
    table->reloadData();
    return table;
}

QString textOf(TableViewCell *cell)
{
    // A null cell yields an empty string, so a missing cell fails the text comparison instead of
    // crashing.
    return cell ? cell->textLabel()->text() : QString();
}

// Every cell on screen shows its own row, sits where its row is, and the rows on screen are exactly
// those that meet the visible rectangle.
void verifyVisibleCells(TableView &table, Rows &rows)
{
    const QRectF visible = table.visibleContentRect();
    QList<IndexPath> expected;
    // The expected list is built in section order, then row order, so the comparison also checks
    // the order that indexPathsForVisibleRows returns.
    for (int s = 0; s < table.numberOfSections(); ++s) {
        for (int r = 0; r < table.numberOfRowsInSection(s); ++r) {
            if (table.rectForRowAtIndexPath({s, r}).intersects(visible))
                expected << IndexPath{s, r};
        }
    }
    QCOMPARE(table.indexPathsForVisibleRows(), expected);
    for (const IndexPath &ip : expected) {
        TableViewCell *cell = table.cellForRowAtIndexPath(ip);
        QVERIFY(cell && cell->isVisible());
        QCOMPARE(textOf(cell), rows.sections[ip.section][ip.row]);
        // Cell frames are in view coordinates: the content rectangle shifted up and left by the
        // content offset.
        const QRectF frame = table.rectForRowAtIndexPath(ip).translated(-table.contentOffset());
        QCOMPARE(cell->geometry(), frame.toRect());
    }
}
} // namespace

class TestTableView : public QObject
{
    Q_OBJECT
private slots:
    void reuseKeepsCellWidgetsBoundedWhileScrolling()
    {
        VirtualClock clock;
        Rows rows;
        rows.varyHeights = true;
        rows.sections = {numbered(1000)};
        auto table = makeTable(rows);
        rows.displayed.clear();
        table->reloadData();
        qreal total = 0;
        for (int r = 0; r < 1000; ++r)
            total += Rows::heightOf(r);
        // The width follows the 375 view, and the height is the sum of all 1000 varied heights.
        QCOMPARE(table->contentSize(), QSizeF(375, total));
        qreal above500 = 0;
        for (int r = 0; r < 500; ++r)
            above500 += Rows::heightOf(r);
        // Row 500 starts at the sum of the 500 heights above it, which a fixed height times the
        // row index would not give.
        QCOMPARE(table->rectForRowAtIndexPath({0, 500}), QRectF(0, above500, 375, Rows::heightOf(500)));

        int mostVisible = 0;
        int mostWidgets = 0;
        // Steps of 40 are shorter than the smallest row height of 44, so no row can cross the view
        // between two steps unseen.
        for (qreal y = 0; y <= table->maximumContentOffset().y(); y += 40) {
            table->setContentOffset(QPointF(0, y));
            verifyVisibleCells(*table, rows);
            mostVisible = std::max(mostVisible, int(table->visibleCells().size()));
            mostWidgets = std::max(mostWidgets, table->cellWidgetCount());
        }
        table->setContentOffset(table->maximumContentOffset());
        QCOMPARE(table->indexPathsForVisibleRows().last(), (IndexPath{0, 999}));
        // Reuse keeps the widget count to the most rows seen at once plus two.
        QVERIFY2(mostWidgets <= mostVisible + 2,
                 qPrintable(QString("%1 widgets for %2 rows").arg(mostWidgets).arg(mostVisible)));
        // Every widget ever made was counted at the peak, so scrolling built no cells beyond that.
        QCOMPARE(rows.cellsMade, mostWidgets);
        // Every row came on screen once and was announced before showing.
        QCOMPARE(rows.displayed.size(), 1000);

        // Points map back to their rows.
        const QRectF r = table->rectForRowAtIndexPath({0, 733});
        QCOMPARE(table->indexPathForRowAtPoint(r.center()).value(), (IndexPath{0, 733}));
        // A point on the top edge maps to row 733 itself, not the row above, and a point below the
        // content maps to no row.
        QCOMPARE(table->indexPathForRowAtPoint(QPointF(10, r.top())).value(), (IndexPath{0, 733}));
        QVERIFY(!table->indexPathForRowAtPoint(QPointF(10, total + 1)));
    }

    void batchInsertAppendsRowsAndKeepsVisibleCells()
    {
        VirtualClock clock;
        Rows rows;
        rows.sections = {numbered(20)};
        auto table = makeTable(rows);
        // The view is scrolled to the bottom, so the appended rows start below the screen.
        table->setContentOffset(table->maximumContentOffset());
        const QPointF offset = table->contentOffset();
        // Remembers each visible row's cell widget, to check later that the update kept the same
        // widgets.
        QMap<int, TableViewCell *> before;
        for (const IndexPath &ip : table->indexPathsForVisibleRows())
            before[ip.row] = table->cellForRowAtIndexPath(ip);
        const int made = rows.cellsMade;

        // A further page, appended in one batch.
        QList<IndexPath> paths;
        for (int i = 0; i < 10; ++i) {
            paths << IndexPath{0, 20 + i};
            // The data source changes before the table is told, so the table reads the new counts
            // when the update ends.
            rows.sections[0] << QString("more %1").arg(i);
        }
        table->beginUpdates();
        table->insertRowsAtIndexPaths(paths, TableView::RowAnimation::None);
        table->endUpdates();
        QCOMPARE(table->numberOfRowsInSection(0), 30);
        // The table now has 30 rows of the default height of 44.
        QCOMPARE(table->contentSize().height(), 30 * 44.0);
        // Appending below the rows leaves the scroll position where it was.
        QCOMPARE(table->contentOffset(), offset);
        for (auto it = before.begin(); it != before.end(); ++it)
            QCOMPARE(table->cellForRowAtIndexPath({0, it.key()}), it.value());
        // No new cells were built: the visible rows kept theirs, and the new rows were off screen.
        QCOMPARE(rows.cellsMade, made);
        verifyVisibleCells(*table, rows);

        // Scrolling on shows the new rows.
        table->setContentOffset(table->maximumContentOffset());
        verifyVisibleCells(*table, rows);
        QCOMPARE(textOf(table->cellForRowAtIndexPath({0, 29})), QString("more 9"));

        // An insert above renumbers the rows below and keeps their cells; a delete undoes it.
        const IndexPath top = table->indexPathsForVisibleRows().first();
        TableViewCell *topCell = table->cellForRowAtIndexPath(top);
        rows.sections[0].insert(0, "first");
        table->insertRowsAtIndexPaths({{0, 0}}, TableView::RowAnimation::None);
        // The row that was at top.row is now at top.row + 1 and still has the same cell widget.
        QCOMPARE(table->cellForRowAtIndexPath({0, top.row + 1}), topCell);
        verifyVisibleCells(*table, rows);
        rows.sections[0].removeFirst();
        table->deleteRowsAtIndexPaths({{0, 0}}, TableView::RowAnimation::Automatic);
        // After the delete the row is back at top.row with its widget unchanged.
        QCOMPARE(table->cellForRowAtIndexPath(top), topCell);
        verifyVisibleCells(*table, rows);

        // An update that does not match the data source reloads instead of failing.
        QTest::ignoreMessage(QtWarningMsg, "TableView: row update does not match the data source; reloading");
        // The data source still has 30 rows, so a 31st insert does not match; the table logs the
        // warning, reloads, and keeps 30 rows.
        table->insertRowsAtIndexPaths({{0, 30}}, TableView::RowAnimation::None);
        QCOMPARE(table->numberOfRowsInSection(0), 30);
        verifyVisibleCells(*table, rows);
    }

    void cellLabelsCutLongTextOffWithAnEllipsis_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("default") << int(TableViewCell::Style::Default);
        QTest::newRow("subtitle") << int(TableViewCell::Style::Subtitle);
        QTest::newRow("value1") << int(TableViewCell::Style::Value1);
    }

    void cellLabelsCutLongTextOffWithAnEllipsis()
    {
        QFETCH(int, style);
        TableViewCell cell(TableViewCell::Style(style), "Row");
        cell.resize(375, 60);
        // The title is far wider than any label in a 375-wide cell, so every visible label has to
        // cut it.
        const QString title =
            QStringLiteral("《英雄联盟》全球总决赛小组赛第三日战报：卫冕冠军两连胜，头名出线形势一片大好");
        cell.textLabel()->setText(title);
        cell.detailTextLabel()->setText(title);
        cell.show();
        // A label with zero width is skipped, and every other label must show a single ellipsised
        // line.
        for (Label *label : {cell.textLabel(), cell.detailTextLabel()}) {
            if (label->width() == 0)
                continue; // the detail label of the default style is not shown
            QCOMPARE(label->textFormat(), Qt::PlainText);
            const QString shown = label->displayedText();
            // The shown text, not the full text set on the label, ends in an ellipsis and fits the
            // label's contents width.
            QVERIFY2(shown.endsWith(QStringLiteral("…")), qPrintable(shown));
            QVERIFY(!shown.contains(QLatin1Char('\n')));
            QVERIFY(QFontMetrics(label->font()).horizontalAdvance(shown) <= label->contentsRect().width());
            // right() is inclusive, so a value below the cell width means the label ends inside
            // the cell.
            QVERIFY(label->geometry().right() < cell.width());
        }
    }

    void reloadShowsNewData()
    {
        VirtualClock clock;
        Rows rows;
        rows.sections = {numbered(50)};
        auto table = makeTable(rows);
        // Selected without animation, and ScrollPosition::None leaves the offset alone.
        table->selectRowAtIndexPath({0, 2}, false, TableView::ScrollPosition::None);
        QVERIFY(table->cellForRowAtIndexPath({0, 2})->isSelected());

        // Only the reloaded row picks up the change; the selection stays.
        TableViewCell *row3 = table->cellForRowAtIndexPath({0, 3});
        // Both rows change in the data source, but only row 1 is reloaded, so row 3 keeps its old
        // text and widget.
        rows.sections[0][1] = "changed";
        rows.sections[0][3] = "not reloaded";
        table->reloadRowsAtIndexPaths({{0, 1}}, TableView::RowAnimation::Fade);
        QCOMPARE(textOf(table->cellForRowAtIndexPath({0, 1})), QString("changed"));
        QCOMPARE(table->cellForRowAtIndexPath({0, 3}), row3);
        QCOMPARE(textOf(row3), QString("row 3"));
        // Reloading one row does not drop the selection of another.
        QCOMPARE(table->indexPathForSelectedRow().value(), (IndexPath{0, 2}));

        rows.sections = {numbered(5, "new")};
        // A full reload clears the selection and rebuilds the rows from the new data.
        table->reloadData();
        QCOMPARE(table->numberOfRowsInSection(0), 5);
        QVERIFY(!table->indexPathForSelectedRow());
        verifyVisibleCells(*table, rows);
        QCOMPARE(table->contentSize().height(), 5 * 44.0);

        rows.sections = {};
        // With no sections at all, numberOfSections is 0 and no cells remain.
        table->reloadData();
        QCOMPARE(table->numberOfSections(), 0);
        QVERIFY(table->visibleCells().isEmpty());
    }

    void tapSelectsARow()
    {
        VirtualClock clock;
        Rows rows;
        rows.sections = {numbered(50)};
        auto table = makeTable(rows);
        table->setContentOffset(QPointF(0, 100));
        // Row 5 spans 220..264 in content, 120..164 on screen.
        QTest::mouseClick(table->cellForRowAtIndexPath({0, 5}), Qt::LeftButton, {}, QPoint(50, 20));
        QCOMPARE(rows.selected, (QList<IndexPath>{{0, 5}}));
        QCOMPARE(table->indexPathForSelectedRow().value(), (IndexPath{0, 5}));
        QVERIFY(table->cellForRowAtIndexPath({0, 5})->isSelected());

        // A press that turns into a drag selects nothing.
        QTest::mousePress(table.get(), Qt::LeftButton, {}, QPoint(50, 300));
        // At offset 100, screen y 300 is content y 400, which falls in row 9 (396 to 440), so the
        // press highlights row 9 before any move.
        QVERIFY(table->cellForRowAtIndexPath({0, 9})->isHighlighted());
        // Moving 50 points turns the press into a drag, and the drag clears the highlight.
        QTest::mouseMove(table.get(), QPoint(50, 250), 20);
        QVERIFY(table->isDragging());
        QVERIFY(!table->cellForRowAtIndexPath({0, 9})->isHighlighted());
        QTest::mouseRelease(table.get(), Qt::LeftButton, {}, QPoint(50, 250), 500);
        // Running the clock on lets any delayed selection fire, so the count would catch it.
        clock.advance(1000);
        QCOMPARE(rows.selected.size(), 1);

        // Another tap moves the selection; deselecting clears it.
        table->setContentOffset(QPointF(0, 0));
        // At offset 0, y 30 falls in row 0, which spans 0 to 44.
        QTest::mouseClick(table.get(), Qt::LeftButton, {}, QPoint(50, 30));
        QCOMPARE(rows.selected.last(), (IndexPath{0, 0}));
        QVERIFY(!table->cellForRowAtIndexPath({0, 5})->isSelected());
        // Deselecting clears both indexPathForSelectedRow and the cell's selected state.
        table->deselectRowAtIndexPath({0, 0}, true);
        QVERIFY(!table->indexPathForSelectedRow());
        QVERIFY(!table->cellForRowAtIndexPath({0, 0})->isSelected());
    }

    void infiniteScrollingTriggersOnceAtTheBottom()
    {
        VirtualClock clock;
        Rows rows;
        rows.sections = {numbered(30)}; // 1320 high in a 667 view
        auto table = makeTable(rows);
        int loads = 0;
        table->addInfiniteScrollingWithActionHandler([&] { ++loads; });
        // The second handler is ignored: the load count rises by 1 each time and never by 100.
        table->addInfiniteScrollingWithActionHandler([&] { loads += 100; }); // the first one stays
        QVERIFY(table->showsInfiniteScrolling());
        // Showing the footer adds a 60-point bottom inset to make room for it.
        QCOMPARE(table->contentInset().bottom, 60.0);
        InfiniteScrollingView *footer = table->infiniteScrollingView();
        // The footer sits right below the last row, at 30 × 44 = 1320, and is 60 high.
        QCOMPARE(table->contentFrame(footer), QRectF(0, 1320, 375, 60));

        // Code that scrolls to the end does not load.
        table->setContentOffset(QPointF(0, 700));
        QCOMPARE(loads, 0);
        // The drag below starts well above the bottom, at offset 100.
        table->setContentOffset(QPointF(0, 100));

        // The user scrolls down: nothing until the footer comes into view, then exactly one load.
        qint64 t = 0;
        table->beginDrag(QPointF(100, 650), t);
        for (int y = 650; y >= 0; y -= 50) {
            table->dragTo(QPointF(100, y), t += 16);
            // With a 667-high view, the footer's top at 1320 comes into view once the offset
            // reaches 653.
            const bool footerInView = table->contentOffset().y() + 667 >= 1320;
            QCOMPARE(loads, footerInView ? 1 : 0);
        }
        QCOMPARE(loads, 1);
        // The footer keeps animating after the load, and further scrolling at the bottom does not
        // load again while it does.
        QVERIFY(footer->isAnimating());
        table->endDrag(QPointF(100, 0), t + 200);
        clock.advance(2000);
        QCOMPARE(loads, 1);
        // After the drag ends and the clock runs, the view comes to rest at its maximum offset.
        QCOMPARE(table->contentOffset().y(), table->maximumContentOffset().y());

        // Stopped, the next scroll at the bottom loads again.
        table->stopInfiniteScrollingAnimation();
        QVERIFY(!footer->isAnimating());
        table->beginDrag(QPointF(100, 300), t += 1000);
        // Once the animation is stopped, a small drag while at the bottom is enough for the second
        // load.
        table->dragTo(QPointF(100, 320), t += 16);
        QCOMPARE(loads, 2);
        table->endDrag(QPointF(100, 320), t + 500);
        clock.advance(2000);

        // Hidden: no footer, no extra inset, no loads.
        table->stopInfiniteScrollingAnimation();
        // Hiding the footer also removes its 60-point inset.
        table->setShowsInfiniteScrolling(false);
        QVERIFY(footer->isHidden());
        QCOMPARE(table->contentInset().bottom, 0.0);
        table->beginDrag(QPointF(100, 300), t += 1000);
        table->dragTo(QPointF(100, 100), t += 16);
        table->endDrag(QPointF(100, 100), t + 500);
        clock.advance(2000);
        QCOMPARE(loads, 2);
        table->setShowsInfiniteScrolling(true);
        QCOMPARE(table->contentInset().bottom, 60.0);

        // Pulling down at the top of the list is no scroll to the bottom, even when it is short.
        rows.sections = {numbered(3)};
        table->reloadData();
        table->setContentOffset(QPointF(0, 0));
        // With 3 rows the footer sits at 3 × 44 = 132, already on screen at offset 0.
        QCOMPARE(table->contentFrame(footer).top(), 132.0);
        table->beginDrag(QPointF(100, 100), t += 1000);
        // The finger moves down, pulling toward the top; the footer is in view, but this is no
        // scroll toward the bottom, so nothing loads.
        table->dragTo(QPointF(100, 200), t += 16);
        QCOMPARE(loads, 2);
        table->endDrag(QPointF(100, 200), t + 500);
        clock.advance(2000);
    }

    void tableHeaderAndFooterViews()
    {
        VirtualClock clock;
        Rows rows;
        rows.sections = {numbered(5)};
        auto table = makeTable(rows);
        // An empty footer view (the way to drop the separators of empty rows) takes no room.
        table->setTableFooterView(new QWidget);
        QCOMPARE(table->contentSize().height(), 5 * 44.0);

        auto *banner = new QLabel("banner");
        banner->resize(375, 175);
        table->setTableHeaderView(banner);
        // Rows start below the 175-high header, and the content grows by the same amount.
        QCOMPARE(table->rectForRowAtIndexPath({0, 0}).top(), 175.0);
        QCOMPARE(table->contentSize().height(), 175 + 5 * 44.0);
        verifyVisibleCells(*table, rows);

        // A header that changes its height moves the rows.
        banner->resize(375, 100);
        QCOMPARE(table->rectForRowAtIndexPath({0, 0}).top(), 100.0);
        verifyVisibleCells(*table, rows);

        // A replaced header is deleted.
        QPointer<QLabel> old = banner;
        table->setTableHeaderView(nullptr);
        // The old header is deleted later, so posted deferred deletes are run before the pointer
        // is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!old);
        QCOMPARE(table->rectForRowAtIndexPath({0, 0}).top(), 0.0);
    }

    void plainSectionHeadersStayOnTop()
    {
        VirtualClock clock;
        Rows rows;
        rows.headerHeight = 30;
        rows.sections = {numbered(20), numbered(20)};
        auto table = makeTable(rows);
        // Each section takes a 30-high header plus 20 rows of 44, which is 910.
        QCOMPARE(table->contentSize().height(), 2 * (30 + 20 * 44.0));
        // Section 1 begins at 910, and its first row follows its header at 940.
        QCOMPARE(table->rectForRowAtIndexPath({1, 0}).top(), 30 + 20 * 44.0 + 30);
        table->setContentOffset(QPointF(0, 200));
        QWidget *header0 = table->headerViewForSection(0);
        QVERIFY(header0);
        // At offset 200, section 0's header stays pinned at the top of the view.
        QCOMPARE(header0->geometry().top(), 0);
        // Section 1's header pushes section 0's up as it arrives.
        table->setContentOffset(QPointF(0, 910 - 10));
        // At offset 900, section 1's header is at 910 - 900 = 10 on screen, and section 0's
        // 30-high header sits just above it at 10 - 30 = -20.
        QCOMPARE(table->headerViewForSection(0)->geometry().top(), -20);
        QCOMPARE(table->headerViewForSection(1)->geometry().top(), 10);
        table->setContentOffset(QPointF(0, 1000));
        QCOMPARE(table->headerViewForSection(1)->geometry().top(), 0);
        // Past 910 no part of section 0 is in view, so it has no header view.
        QVERIFY(!table->headerViewForSection(0));
        verifyVisibleCells(*table, rows);
    }
};

QTEST_MAIN(TestTableView)
#include "tst_tableview.moc"
