// The percentage ring on the virtual clock: the values shown at once (clamped before they are kept),
// the animation from a full ring in one or two sweeps, values kept while it runs, an animation cut
// short that leaves the view usable, and the pictures drawn along the arc.
#include "Common/JVCircleView.h"

#include "Foundation/Scheduler.h"

#include <QImage>
#include <QTest>

#include <algorithm>
#include <limits>

#include <optional>

class TestCircleView : public QObject
{
    Q_OBJECT

    std::optional<VirtualClock> clock;

private slots:
    void init() { clock.emplace(); }
    void cleanup() { clock.reset(); }

    void percentAtOnce_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("kept");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("25") << 25 << 25;
        QTest::newRow("40") << 40 << 40;
        QTest::newRow("75") << 75 << 75;
        QTest::newRow("100") << 100 << 100;
        QTest::newRow("below 0") << -20 << 0;
        QTest::newRow("above 100") << 250 << 100;
        QTest::newRow("lowest int") << std::numeric_limits<int>::min() << 0;
    }

    void percentAtOnce()
    {
        QFETCH(int, given);
        QFETCH(int, kept);
        JVCircleView ring(QRect(0, 0, 80, 80));
        QCOMPARE(ring.kColorViewHeight(), 80.0);
        ring.setPercent(given);
        QCOMPARE(ring.percent(), kept);
        QCOMPARE(ring.progress(), kept / 100.0);
        QVERIFY(!ring.isAnimation());
    }

    void animationSweeps_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("firstMs");
        QTest::addColumn<int>("secondMs");
        QTest::newRow("60: one sweep") << 60 << 400 << 0;
        QTest::newRow("50: one sweep") << 50 << 450 << 0;
        QTest::newRow("100: one sweep") << 100 << 200 << 0;
        QTest::newRow("20: two sweeps") << 20 << 250 << 150;
        QTest::newRow("0: two sweeps") << 0 << 250 << 250;
        QTest::newRow("above 100 is 100") << 180 << 200 << 0;
        QTest::newRow("below 0 is 0") << -5 << 250 << 250;
    }

    void animationSweeps()
    {
        QFETCH(int, percent);
        QFETCH(int, firstMs);
        QFETCH(int, secondMs);
        JVCircleView ring(QRect(0, 0, 80, 80));
        ring.animationWithPercent(percent);
        const qreal f = std::clamp(percent, 0, 100) / 100.0;
        QCOMPARE(ring.percent(), std::clamp(percent, 0, 100));
        QCOMPARE(ring.animationPercentage(), f);
        QVERIFY(ring.isAnimation());
        QCOMPARE(ring.progress(), 1.0); // from the full ring
        clock->advance(firstMs - 10);
        QVERIFY(ring.isAnimation());
        clock->advance(10);
        if (secondMs > 0) {
            QCOMPARE(ring.progress(), 0.5);
            QVERIFY(ring.isAnimation());
            clock->advance(secondMs - 10);
            QVERIFY(ring.isAnimation());
            clock->advance(10);
        }
        QVERIFY(!ring.isAnimation());
        QCOMPARE(ring.progress(), f);
        // Done, the view takes a percentage again.
        ring.setPercent(30);
        QCOMPARE(ring.progress(), 0.3);
    }

    void valuesWhileAnimating()
    {
        JVCircleView ring(QRect(0, 0, 80, 80));
        ring.animationWithPercent(60);
        clock->advance(100);
        const qreal during = ring.progress();
        ring.setPercent(10);
        QCOMPARE(ring.percent(), 10);
        QCOMPARE(ring.progress(), during);
        QVERIFY(ring.isAnimation());

        // 100 cuts the animation short: the full ring, and the view is free again.
        ring.setPercent(100);
        QVERIFY(!ring.isAnimation());
        QCOMPARE(ring.progress(), 1.0);
        clock->advance(1000);
        QCOMPARE(ring.progress(), 1.0);
        ring.setPercent(40);
        QCOMPARE(ring.progress(), 0.4);
    }

    void newAnimationReplacesARunningOne()
    {
        JVCircleView ring(QRect(0, 0, 80, 80));
        ring.animationWithPercent(10);
        clock->advance(300); // inside the second sweep
        ring.animationWithPercent(70);
        QVERIFY(ring.isAnimation());
        clock->advance(350);
        QVERIFY(!ring.isAnimation());
        QCOMPARE(ring.progress(), 0.7);
    }

    void picturesAlongTheArc()
    {
        JVCircleView ring(QRect(0, 0, 40, 40));
        QImage left(40, 40, QImage::Format_ARGB32_Premultiplied);
        left.fill(Qt::red);
        QImage right(40, 40, QImage::Format_ARGB32_Premultiplied);
        right.fill(Qt::blue);
        QImage background(40, 40, QImage::Format_ARGB32_Premultiplied);
        background.fill(Qt::transparent);
        ring.bindLeftImage(left, right, background);
        ring.setPercent(75);
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        ring.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Three quarters from twelve o'clock: the right half in its picture, the lower left in the
        // left picture, the upper left still uncovered.
        QCOMPARE(QColor(image.pixel(30, 10)), QColor(Qt::blue));
        QCOMPARE(QColor(image.pixel(30, 30)), QColor(Qt::blue));
        QCOMPARE(QColor(image.pixel(8, 30)), QColor(Qt::red));
        QCOMPARE(qAlpha(image.pixel(8, 12)), 0);
    }
};

QTEST_MAIN(TestCircleView)
#include "tst_circle_view.moc"
