/*
 * Tests the ring progress view: set values clamped to 0..1, progress from byte counts, animation
 * that moves only as a VirtualClock advances, and a painted arc that starts at twelve o'clock and
 * runs clockwise. Each test builds its own view and reads progress() back, or renders the view
 * into an image.
 */
#include "Foundation/Scheduler.h"
#include "UI/RingProgressView.h"

#include <QImage>
#include <QTest>

class TestRingProgress : public QObject
{
    Q_OBJECT

private slots:
    void progressIsClamped_data();
    void progressIsClamped();
    void byteProgressNeedsAnExpectedSize_data();
    void byteProgressNeedsAnExpectedSize();
    void animatedProgressMovesOnTheClock();
    void drawsTheArcFromTheTop();
};

// Rows pair a set value with what progress() must return: -0.5 gives 0 and 3.0 gives 1.
void TestRingProgress::progressIsClamped_data()
{
    QTest::addColumn<qreal>("given");
    QTest::addColumn<qreal>("shown");
    QTest::newRow("below") << -0.5 << 0.0;
    QTest::newRow("inside") << 0.25 << 0.25;
    QTest::newRow("above") << 3.0 << 1.0;
}

void TestRingProgress::progressIsClamped()
{
    QFETCH(qreal, given);
    QFETCH(qreal, shown);
    RingProgressView ring;
    ring.setProgress(given);
    QCOMPARE(ring.progress(), shown);
}

// received/expected gives the fraction, held at 1.0 when it goes over (300/100 gives 1.0); an
// expected size of -1 or 0 keeps the earlier value.
void TestRingProgress::byteProgressNeedsAnExpectedSize_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<qreal>("shown");
    QTest::newRow("half") << qint64(50) << qint64(100) << 0.5;
    QTest::newRow("unknown size") << qint64(50) << qint64(-1) << 0.1;
    QTest::newRow("zero size") << qint64(50) << qint64(0) << 0.1;
    QTest::newRow("one byte") << qint64(1) << qint64(1) << 1.0;
    QTest::newRow("more than expected") << qint64(300) << qint64(100) << 1.0;
}

void TestRingProgress::byteProgressNeedsAnExpectedSize()
{
    QFETCH(qint64, received);
    QFETCH(qint64, expected);
    QFETCH(qreal, shown);
    RingProgressView ring;
    // 0.1 is set first so that the rows with an unknown size can see the earlier value survive.
    ring.setProgress(0.1);
    ring.setProgressOfBytes(received, expected, false);
    QCOMPARE(ring.progress(), shown);
}

void TestRingProgress::animatedProgressMovesOnTheClock()
{
    // The clock is created before the animation starts, so the arc moves only when clock.advance
    // is called.
    VirtualClock clock;
    RingProgressView ring;
    ring.setProgress(0.8, true);
    QCOMPARE(ring.targetProgress(), 0.8);
    clock.advance(RingProgressView::kAnimationMs / 2);
    // The bounds are loose so that any easing from 0 to 0.8 passes at the halfway time.
    QVERIFY(ring.progress() > 0.2 && ring.progress() < 0.6);
    clock.advance(RingProgressView::kAnimationMs);
    QCOMPARE(ring.progress(), 0.8);
    // A new report takes over from where the arc is.
    ring.setProgress(0.9, true);
    // The second target replaces the first, and after twice the animation time the arc rests on
    // 1.0.
    ring.setProgress(1.0, true);
    clock.advance(RingProgressView::kAnimationMs * 2);
    QCOMPARE(ring.progress(), 1.0);
}

void TestRingProgress::drawsTheArcFromTheTop()
{
    RingProgressView ring;
    ring.resize(40, 40);
    ring.setThicknessRatio(0.1);
    ring.setTrackColor(Qt::transparent);
    ring.setProgressColor(Qt::white);
    ring.setProgress(0.25);
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    ring.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // A quarter from twelve o'clock clockwise covers the upper right, not the upper left.
    QVERIFY(qAlpha(image.pixel(32, 8)) > 128);
    // (7, 8) mirrors (32, 8) across the vertical middle of the 40-pixel view, so it lies in the
    // upper left, which the arc must not reach.
    QCOMPARE(qAlpha(image.pixel(7, 8)), 0);
    QCOMPARE(qAlpha(image.pixel(20, 20)), 0); // the middle stays clear
}

QTEST_MAIN(TestRingProgress)
#include "tst_ringprogress.moc"
