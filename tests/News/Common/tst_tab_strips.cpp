// The scrolling tab strips: widths, the neighbour rule, selection from code and by taps, the pill of
// the cosplay strip, the fixed rank strip, empty title lists.
#include "Common/CosSegmentedControl.h"
#include "Common/JVSegmentedControl.h"
#include "Common/RankSegmentControl.h"
#include "Foundation/Scheduler.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Window.h"

#include <QTest>

namespace {
// One object acts as delegate for all three strip types and records each reported index in order,
// so tests see both what was reported and the order.
struct Taps : public JVSegmentedControlDelegate,
              public CosSegmentedControlDelegate,
              public RankSegmentControlDelegate
{
    QList<int> indices;
    void onSelectedIndex(int index, JVSegmentedControl *) override { indices.append(index); }
    void onSelectedIndex(int index, CosSegmentedControl *) override { indices.append(index); }
    void onSelectedIndex(int index, RankSegmentControl *) override { indices.append(index); }
};

QStringList manyTitles()
{
    return {"头条", "赛事", "新英雄", "版本更新", "攻略", "图集", "视频", "专栏", "电竞新闻", "趣闻"};
}

// Clicks the centre of the button's own rectangle.
void tap(Button *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}
} // namespace

class TestTabStrips : public QObject
{
    Q_OBJECT
private slots:
    // When the titles fit, the spare width is split evenly: each button gets its natural width
    // plus (320 minus the sum) / 3. The content is exactly the view's width, so nothing scrolls.
    // The tolerances allow for rounding.
    void shortTitlesShareTheSpareWidth()
    {
        JVSegmentedControl strip(QRectF(0, 0, 320, 40), {"最新", "最热", "推荐"}, Qt::red);
        QCOMPARE(strip.contentSize(), QSizeF(320, 40));
        QVERIFY(!strip.canScrollHorizontally());
        qreal total = 0;
        const qreal spare =
            (320 - (ScrollingTabStrip::naturalWidth("最新") + ScrollingTabStrip::naturalWidth("最热") +
                    ScrollingTabStrip::naturalWidth("推荐"))) /
            3;
        for (int i = 0; i < 3; ++i) {
            const qreal width = strip.contentFrame(strip.buttonArray().at(i)).width();
            QVERIFY(qAbs(width - (ScrollingTabStrip::naturalWidth(strip.items().at(i)) + spare)) < 1);
            total += width;
        }
        QVERIFY(qAbs(total - 320) < 2);
    }

    // When the widths add up to more than the view, every button keeps its natural width and the
    // content is exactly their sum.
    void longTitlesScrollAtTheirNaturalWidths()
    {
        JVSegmentedControl strip(QRectF(0, 0, 320, 40), manyTitles(), Qt::red);
        qreal sum = 0;
        for (const QString &title : manyTitles())
            sum += ScrollingTabStrip::naturalWidth(title);
        QVERIFY(sum > 320);
        QCOMPARE(strip.contentSize(), QSizeF(sum, 40));
        QVERIFY(strip.canScrollHorizontally());
        QCOMPARE(strip.contentFrame(strip.buttonArray().at(3)).width(),
                 ScrollingTabStrip::naturalWidth("版本更新"));
    }

    // Traces: button 4 starts at 240, only 40 past the left edge at offset 200, so the target is
    // two to the left, 2. Button 1 would give -1 and is clamped to 0. Button 5 ends at 360, past
    // the right edge at 320, so the target is 7. Button 9 would give 11 and stays at 9. Button 2
    // is clear of both edges and targets itself.
    void neighbourRule_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<int>("target");
        // Ten buttons of 60 at x = 0, 60, ...; a 320 wide view.
        QTest::newRow("left edge: two further left") << 3 << 150.0 << 1;
        QTest::newRow("left edge near start: the first") << 1 << 10.0 << 0;
        QTest::newRow("within one width of the left edge") << 4 << 200.0 << 2;
        QTest::newRow("right edge: two further right") << 5 << 0.0 << 7;
        QTest::newRow("right edge near end: the last") << 9 << 260.0 << 9;
        QTest::newRow("middle: itself") << 2 << 0.0 << 2;
    }
    void neighbourRule()
    {
        QFETCH(int, index);
        QFETCH(qreal, offset);
        QFETCH(int, target);
        QList<QRectF> frames;
        for (int i = 0; i < 10; ++i)
            frames.append(QRectF(i * 60, 0, 60, 40));
        QCOMPARE(ScrollingTabStrip::neighbourTarget(frames, index, offset, 320), target);
    }

    void selectingBringsTheNeighbourIntoView()
    {
        VirtualClock clock;
        JVSegmentedControl strip(QRectF(0, 0, 320, 40), manyTitles(), Qt::red);
        // The visible range is checked right away, before any clock advance, and the mark is
        // checked after 300 ms.
        strip.setSelectedIndex(4, false);
        QCOMPARE(strip.selectedIndex(), 4);
        // The title two places further right is in view.
        const QRectF neighbour = strip.contentFrame(strip.buttonArray().at(6));
        QVERIFY(strip.visibleContentRect().contains(neighbour));
        clock.advance(300);
        // The mark sits under the selected title.
        const QRectF mark = strip.contentFrame(strip.selectedIndicator());
        const QRectF button = strip.contentFrame(strip.buttonArray().at(4));
        QCOMPARE(mark.height(), 2.0);
        // The mark is 2 high at y 38, so it sits on the bottom of the 40-high strip, within the
        // button's span plus 2 points.
        QCOMPARE(mark.y(), 38.0);
        QVERIFY(mark.left() >= button.left() && mark.right() <= button.right() + 2);
        QVERIFY(strip.buttonArray().at(4)->isSelected());
        QVERIFY(!strip.buttonArray().at(0)->isSelected());
    }

    // Selecting from code never calls the delegate, and selecting the current index again leaves
    // the scroll offset alone. A tap always reports, even on the title that is already selected.
    void codeSelectionIsSilentAndTapsAlwaysTell()
    {
        VirtualClock clock;
        Taps taps;
        JVSegmentedControl strip(QRectF(0, 0, 320, 40), {"最新", "最热", "推荐"}, Qt::red);
        strip.setSegmentedControlDelegate(&taps);
        strip.show();
        strip.setSelectedIndex(2);
        QVERIFY(taps.indices.isEmpty());
        const QPointF offset = strip.contentOffset();
        strip.setSelectedIndex(2); // already selected: nothing
        QCOMPARE(strip.contentOffset(), offset);
        tap(strip.buttonArray().at(2));
        tap(strip.buttonArray().at(0));
        QCOMPARE(taps.indices, QList<int>({2, 0}));
        QCOMPARE(strip.selectedIndex(), 0);
        clock.advance(300);
    }

    // Out-of-range indices leave the selection at 0. An empty strip has no buttons and no
    // indicator. Calls on the empty Cos and Rank strips must simply return.
    void outOfRangeAndEmptyAreIgnored()
    {
        VirtualClock clock;
        JVSegmentedControl strip(QRectF(0, 0, 320, 40), {"最新", "最热"}, Qt::red);
        strip.setSelectedIndex(5);
        strip.setSelectedIndex(-1);
        QCOMPARE(strip.selectedIndex(), 0);
        JVSegmentedControl empty(QRectF(0, 0, 320, 40), {}, Qt::red);
        QVERIFY(empty.buttonArray().isEmpty());
        QVERIFY(!empty.selectedIndicator());
        empty.setSelectedIndex(0);
        empty.setSelectedIndex(1);
        QCOMPARE(empty.selectedIndex(), 0);
        CosSegmentedControl cos(QRectF(0, 0, 320, 40), {}, Qt::red);
        cos.setSelectedIndex(2);
        RankSegmentControl rank(QRectF(0, 0, 320, 40), {}, Qt::red);
        rank.setSelectedIndex(0);
        QVERIFY(!rank.selectedIndicator());
        clock.advance(300);
    }

    // Titles default to white. setTitleColor recolours the unselected titles, while the selected
    // one, index 0, shows (255,168,0).
    void darkTitlesForLightStrips()
    {
        JVSegmentedControl strip(QRectF(0, 0, 320, 40), {"最新", "最热"}, Qt::red);
        QCOMPARE(strip.buttonArray().at(1)->titleColor(), QColor(Qt::white));
        strip.setTitleColor(QColor(40, 32, 73));
        QCOMPARE(strip.buttonArray().at(1)->currentTitleColor(), QColor(40, 32, 73));
        QCOMPARE(strip.buttonArray().at(0)->currentTitleColor(), QColor(255, 168, 0));
    }

    // Only the selected title is white. Its pill is centred under it at y 5, including when index
    // 1 is selected twice in a row.
    void cosStripHasOneWhiteTitleOnThePill()
    {
        VirtualClock clock;
        Window window(QSize(375, 667));
        CosSegmentedControl strip(QRectF(0, 0, 375, 40), manyTitles(), QColor(237, 92, 41));
        auto whiteTitles = [&strip] {
            QList<int> white;
            for (int i = 0; i < strip.buttonArray().size(); ++i)
                if (strip.buttonArray().at(i)->currentTitleColor() == QColor(Qt::white))
                    white.append(i);
            return white;
        };
        QCOMPARE(whiteTitles(), QList<int>({0}));
        for (const int index : {3, 7, 1, 1, 9}) {
            strip.setSelectedIndex(index);
            clock.advance(400);
            QCOMPARE(whiteTitles(), QList<int>({index}));
            const QRectF pill = strip.contentFrame(strip.selectedIndicator());
            const QRectF button = strip.contentFrame(strip.buttonArray().at(index));
            QCOMPARE(pill.center().x(), button.center().x());
            QCOMPARE(pill.y(), 5.0);
        }
        // During the 0.2 s move the old title is grey at once and the new one turns white gradually;
        // a tap on another title meanwhile leaves the interrupted one grey.
        const QColor grey(144, 144, 144);
        tap(strip.buttonArray().at(2));
        // The tap on 2 turns the previous title, 9, grey immediately.
        QCOMPARE(strip.buttonArray().at(9)->currentTitleColor(), grey);
        clock.advance(100);
        const QColor halfway = strip.buttonArray().at(2)->currentTitleColor();
        // After 100 ms of the 0.2 s move, the red channel lies strictly between grey and white.
        QVERIFY2(halfway.red() > grey.red() && halfway.red() < 255, qPrintable(halfway.name()));
        tap(strip.buttonArray().at(4));
        QCOMPARE(strip.buttonArray().at(2)->currentTitleColor(), grey);
        clock.advance(250);
        QCOMPARE(whiteTitles(), QList<int>({4}));
        QCOMPARE(strip.buttonArray().at(2)->currentTitleColor(), grey);
    }

    // Unlike the JV strip, selecting from code does tell the delegate. The selected tab is
    // disabled and the others are re-enabled. In a 300-wide strip, the third of three 100-wide
    // tabs starts at x 200.
    void rankStripSelectsAndTells()
    {
        VirtualClock clock;
        Taps taps;
        RankSegmentControl strip(QRectF(0, 0, 300, 30), {"日榜", "周榜", "月榜"}, Qt::red);
        strip.setDelegate(&taps);
        QVERIFY(strip.buttonArray().at(0)->isSelected());
        QVERIFY(!strip.buttonArray().at(0)->isEnabled());
        strip.setSelectedIndex(2);
        clock.advance(300);
        QCOMPARE(taps.indices, QList<int>({2}));
        QVERIFY(strip.buttonArray().at(2)->isSelected());
        QVERIFY(!strip.buttonArray().at(2)->isEnabled());
        QVERIFY(strip.buttonArray().at(0)->isEnabled());
        QCOMPARE(strip.selectedIndicator()->pos().x(), 200);
        // A 100 by 30 request gives an image 40 high. The point below is filled at x 50 and clear
        // at x 10 on row 35. Coordinates are scaled by devicePixelRatio because pixelColor takes
        // device pixels.
        const QImage tab = RankSegmentControl::indicatorImageWithBackgroundColor(Qt::red, QSizeF(100, 30));
        QCOMPARE(tab.deviceIndependentSize(), QSizeF(100, 40));
        const qreal scale = tab.devicePixelRatio();
        QCOMPARE(tab.pixelColor(int(50 * scale), int(35 * scale)), QColor(Qt::red)); // the point
        QCOMPARE(tab.pixelColor(int(10 * scale), int(35 * scale)).alpha(), 0);       // beside it
    }
};

QTEST_MAIN(TestTabStrips)
#include "tst_tab_strips.moc"
