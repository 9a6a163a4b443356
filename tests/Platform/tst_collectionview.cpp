/*
 * Checks the collection view's flow layout, its cell reuse while scrolling, and taps and
 * selection. One Photos object is both the data source and the delegate: it reports the item
 * count, fills each dequeued Tile with its item number and records every tapped index path.
 * makeGrid builds the grid used by both tests, registering the Tile factory before any reload asks
 * for cells. Each test runs on the virtual clock.
 */
#include "Foundation/Scheduler.h"
#include "UI/CollectionView.h"
#include "UI/CollectionViewCell.h"
#include "UI/CollectionViewDataSource.h"
#include "UI/CollectionViewDelegate.h"

#include <QLabel>
#include <QTest>

#include <memory>

namespace QTest {
// Lets QCOMPARE print a failing IndexPath as "(section, row)". QTest frees the returned text with
// delete[], so it is copied with qstrdup.
template <> inline char *toString(const IndexPath &ip)
{
    return qstrdup(qPrintable(QString("(%1, %2)").arg(ip.section).arg(ip.row)));
}
} // namespace QTest

namespace {
class Tile : public CollectionViewCell
{
public:
    // The label is a child of the content view, so it lives and dies with the cell.
    Tile() { label = new QLabel(contentView()); }
    QLabel *label;
};

class Photos : public CollectionViewDataSource, public CollectionViewDelegate
{
public:
    int count = 0;
    QList<IndexPath> tapped;
    int numberOfItemsInSection(CollectionView *, int) override { return count; }
    CollectionViewCell *cellForItemAtIndexPath(CollectionView *view, const IndexPath &ip) override
    {
        // The cast holds because makeGrid registers this identifier with a factory that makes only
        // Tile.
        auto *tile = static_cast<Tile *>(view->dequeueReusableCell("CollectionCell", ip));
        tile->label->setText(QString::number(ip.item()));
        return tile;
    }
    void didSelectItemAtIndexPath(CollectionView *, const IndexPath &ip) override { tapped << ip; }
};

// The photo picker's grid on a 320-pt screen: 75-pt squares, 2 between items, 4 between lines and
// around the section.
std::unique_ptr<CollectionView> makeGrid(Photos &photos, QSize size = QSize(320, 480))
{
    CollectionViewFlowLayout layout;
    layout.itemSize = QSizeF(75, 75);
    layout.minimumInteritemSpacing = 2;
    layout.minimumLineSpacing = 4;
    layout.sectionInset = EdgeInsets{4, 4, 4, 4};
    auto grid = std::make_unique<CollectionView>(layout);
    grid->resize(size);
    grid->registerCell("CollectionCell", [] { return new Tile; });
    grid->setDataSource(&photos);
    grid->setDelegate(&photos);
    grid->show();
    grid->reloadData();
    return grid;
}
} // namespace

class TestCollectionView : public QObject
{
    Q_OBJECT
private slots:
    void flowLayoutFillsLines_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QRectF>("frame");
        // Four to a line; the spare 6 pt go between the items, 4 pt each.
        QTest::newRow("first") << 0 << QRectF(4, 4, 75, 75);
        // The usable width is 320 - 4 - 4 = 312. Four items take 300, so each of the three gaps is
        // 4 and item 1 starts at 4 + 75 + 4 = 83.
        QTest::newRow("second") << 1 << QRectF(83, 4, 75, 75);
        // Item 3 starts at 4 + 3 × 79 = 241.
        QTest::newRow("last of the first line") << 3 << QRectF(241, 4, 75, 75);
        QTest::newRow("second line") << 4 << QRectF(4, 83, 75, 75);
        QTest::newRow("short last line keeps the columns") << 9 << QRectF(83, 162, 75, 75);
    }
    void flowLayoutFillsLines()
    {
        QFETCH(int, item);
        QFETCH(QRectF, frame);
        VirtualClock clock;
        Photos photos;
        photos.count = 10;
        auto grid = makeGrid(photos);
        QCOMPARE(grid->rectForItemAtIndexPath({0, item}), frame);
        // Ten items make three lines: 4 + 225 + 2 × 4 + 4 = 241 pt tall.
        QCOMPARE(grid->contentSize(), QSizeF(320, 4 + 3 * 75 + 2 * 4 + 4));
        QCOMPARE(grid->indexPathForItemAtPoint(frame.center()).value(), (IndexPath{0, item}));
        // x = 81 falls between item 0's right edge at 79 and item 1's left edge at 83.
        QVERIFY(!grid->indexPathForItemAtPoint(QPointF(81, 10))); // in the gap
    }

    void reuseAndTaps()
    {
        VirtualClock clock;
        Photos photos;
        photos.count = 400; // 100 lines
        auto grid = makeGrid(photos);
        int most = 0;
        // The 60-pt steps are shorter than a line, so the visible set changes a few cells at a
        // time.
        for (qreal y = 0; y <= grid->maximumContentOffset().y(); y += 60) {
            grid->setContentOffset(QPointF(0, y));
            for (const IndexPath &ip : grid->indexPathsForVisibleItems()) {
                auto *tile = static_cast<Tile *>(grid->cellForItemAtIndexPath(ip));
                QCOMPARE(tile->label->text(), QString::number(ip.item()));
                QCOMPARE(tile->geometry(),
                         grid->rectForItemAtIndexPath(ip).translated(-grid->contentOffset()).toRect());
            }
            most = std::max(most, int(grid->visibleCells().size()));
        }
        // Reuse keeps the widget count near the largest visible set, however many of the 400 items
        // have been shown.
        QVERIFY(grid->cellWidgetCount() <= most + 4);

        // The photo picker opens on its last photo, placed at the bottom.
        grid->scrollToItemAtIndexPath({0, 399}, CollectionView::ScrollPosition::Bottom, false);
        // Bottom alignment puts the item's bottom edge on the 480-pt view's bottom edge.
        QCOMPARE(grid->contentOffset().y(), grid->rectForItemAtIndexPath({0, 399}).bottom() - 480);
        QVERIFY(grid->cellForItemAtIndexPath({0, 399}));

        const QRectF target = grid->rectForItemAtIndexPath({0, 397});
        // The content point is mapped to widget coordinates, so the click lands on item 397 at the
        // current offset.
        QTest::mouseClick(grid.get(), Qt::LeftButton, {}, grid->mapFromContent(target.center()).toPoint());
        QCOMPARE(photos.tapped, (QList<IndexPath>{{0, 397}}));
        QVERIFY(grid->cellForItemAtIndexPath({0, 397})->isSelected());
        grid->deselectItemAtIndexPath({0, 397}, true);
        QVERIFY(grid->indexPathsForSelectedItems().isEmpty());
    }
};

QTEST_MAIN(TestCollectionView)
#include "tst_collectionview.moc"
