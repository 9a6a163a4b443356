#include "UI/TableView.h"
#include "UI/TableViewCell.h"
#include "UI/TableViewDataSource.h"
#include "UI/TableViewDelegate.h"

#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <map>

namespace {
// Rows of 90 px, each a cell with a label that names its row, on alternating backgrounds.
class Rows : public TableViewDataSource, public TableViewDelegate
{
public:
    int count = 200;
    int numberOfRowsInSection(TableView *, int) override { return count; }
    TableViewCell *cellForRowAtIndexPath(TableView *table, const IndexPath &ip) override
    {
        auto *cell = table->dequeueReusableCell("Row");
        QLabel *label = nullptr;
        if (!cell) {
            cell = new TableViewCell(TableViewCell::Style::Default, "Row");
            label = new QLabel(cell->contentView());
            label->setObjectName("label");
            label->setGeometry(10, 10, 300, 40);
        } else {
            label = cell->findChild<QLabel *>("label");
        }
        cell->setBackgroundColor(ip.row % 2 ? QColor(250, 240, 230) : QColor(230, 240, 250));
        label->setText(QString("row %1").arg(ip.row));
        return cell;
    }
    qreal heightForRowAtIndexPath(TableView *, const IndexPath &) override { return 90; }
};

// Counts the paint events of every widget.
class PaintCounter : public QObject
{
public:
    std::map<const QObject *, int> paints;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        return false;
    }
    // Paint events of the cell and everything inside it.
    int paintsOf(const QWidget *cell) const
    {
        int n = 0;
        for (const auto &[object, count] : paints) {
            for (const QObject *o = object; o; o = o->parent()) {
                if (o == cell) {
                    n += count;
                    break;
                }
            }
        }
        return n;
    }
};

// Runs the pending repaints the way the event loop would, without a full repaint.
void flushRepaints()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// A phone-sized table of rows in an exposed window, loaded.
bool showTable(TableView &table, Rows &rows)
{
    table.resize(375, 667);
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.show();
    if (!QTest::qWaitForWindowExposed(&table))
        return false;
    table.reloadData();
    return true;
}

QImage onScreen(QWidget &w)
{
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}
} // namespace

class TestTableScrolling : public QObject
{
    Q_OBJECT
private slots:
    void offsetMoveScrollsPixelsAndPaintsOnlyNewRows_data()
    {
        QTest::addColumn<qreal>("step");
        QTest::newRow("down 40") << 40.0;
        QTest::newRow("up 40") << -40.0;
        QTest::newRow("down 300") << 300.0;
        QTest::newRow("half pixels") << 40.5;
    }
    void offsetMoveScrollsPixelsAndPaintsOnlyNewRows()
    {
        QFETCH(qreal, step);
        Rows rows;
        TableView table;
        QVERIFY(showTable(table, rows));
        table.setContentOffset(QPointF(0, 1000));
        table.repaint();

        // The rows wholly on screen before the move: the move cannot uncover any part of them.
        std::map<IndexPath, TableViewCell *> before;
        for (TableViewCell *cell : table.visibleCells()) {
            if (table.rect().contains(cell->geometry()))
                before[*table.indexPathForCell(cell)] = cell;
        }
        PaintCounter counter;
        qApp->installEventFilter(&counter);
        table.setContentOffset(QPointF(0, 1000 + step));
        flushRepaints();
        qApp->removeEventFilter(&counter);

        int kept = 0;
        int fresh = 0;
        const bool whole = step == std::round(step);
        for (TableViewCell *cell : table.visibleCells()) {
            const IndexPath ip = *table.indexPathForCell(cell);
            if (whole)
                QCOMPARE(cell->geometry(),
                         table.rectForRowAtIndexPath(ip).translated(0, -(1000 + step)).toRect());
            auto was = before.find(ip);
            if (was != before.end() && was->second == cell) {
                ++kept;
                // Moved with the pixels: not painted again unless a half pixel placed it differently.
                if (whole)
                    QCOMPARE(counter.paintsOf(cell), 0);
            } else if (step > 0 ? ip > before.rbegin()->first : ip < before.begin()->first) {
                ++fresh; // on the side the move uncovers
                QVERIFY(counter.paintsOf(cell) > 0);
            }
        }
        QVERIFY(kept > 0);
        QVERIFY(fresh > 0);
        // What is on screen is what a full repaint draws.
        QCOMPARE(onScreen(table), table.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    // Whatever the offset does (jumps past the view, fractions, pulls past the top), the screen shows
    // what a full repaint draws.
    void anyOffsetChangeDrawsWhatAFullRepaintDraws()
    {
        Rows rows;
        TableView table;
        QVERIFY(showTable(table, rows));
        table.repaint();
        for (qreal y : {1000.0, 5000.0, 5000.5, 4999.25, 4998.75, 4999.0, 12.5, -30.5, -0.5, 0.0, 17333.0}) {
            table.setContentOffset(QPointF(0, y));
            flushRepaints();
            QCOMPARE(onScreen(table), table.grab().toImage().convertToFormat(QImage::Format_RGB32));
        }
    }

    // Content children hidden during a pixel move come back where their content frame says, including
    // one whose geometry code set (in content coordinates) while it was hidden.
    void hiddenChildrenKeepTheirContentFrames()
    {
        Rows rows;
        TableView table;
        QVERIFY(showTable(table, rows));
        auto *still = new QWidget;
        auto *moved = new QWidget;
        table.addSubview(still, QRectF(0, 100, 50, 50));
        table.addSubview(moved, QRectF(60, 100, 50, 50));
        still->hide();
        moved->hide();
        moved->setGeometry(60, 300, 50, 50);
        table.setContentOffset(QPointF(0, 40));
        still->show();
        moved->show();
        QCOMPARE(table.contentFrame(still), QRectF(0, 100, 50, 50));
        QCOMPARE(still->geometry(), QRect(0, 60, 50, 50));
        QCOMPARE(table.contentFrame(moved), QRectF(60, 300, 50, 50));
        QCOMPARE(moved->geometry(), QRect(60, 260, 50, 50));
    }

    void emptyRowSeparatorsMoveWithTheContent()
    {
        Rows rows;
        rows.count = 3;
        TableView table;
        QVERIFY(showTable(table, rows));
        table.repaint();
        for (qreal y : {-30.0, -60.0, -20.0, 0.0}) {
            table.setContentOffset(QPointF(0, y));
            flushRepaints();
            QCOMPARE(onScreen(table), table.grab().toImage().convertToFormat(QImage::Format_RGB32));
        }
    }
};

QTEST_MAIN(TestTableScrolling)
#include "tst_tablescrolling.moc"
