#include "Foundation/Scheduler.h"
#include "UI/ScrollView.h"

#include "PointerDrag.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <memory>

namespace {
// A phone-sized scroll view over a long content, shown offscreen.
std::unique_ptr<ScrollView> makeScrollView(QSizeF content = QSizeF(375, 2000), QSize view = QSize(375, 667))
{
    auto sv = std::make_unique<ScrollView>();
    sv->resize(view);
    sv->setContentSize(content);
    sv->show();
    return sv;
}

// Pulls by `distance` (positive = finger moves down) in ten moves of 10 ms from `from`.
void drag(ScrollView &sv, QPointF from, QPointF distance, qint64 &t)
{
    sv.beginDrag(from, t);
    for (int i = 1; i <= 10; ++i) {
        t += 10;
        sv.dragTo(from + distance * (i / 10.0), t);
    }
}
} // namespace

class TestScrollView : public QObject
{
    Q_OBJECT
private slots:
    void dragMovesContentWithRubberBand_data()
    {
        QTest::addColumn<qreal>("startY");
        QTest::addColumn<qreal>("fingerDy");
        QTest::addColumn<qreal>("expectedY");
        const qreal maxY = 2000 - 667;
        QTest::newRow("pull 100 past the top") << 0.0 << 100.0 << -50.0;
        QTest::newRow("pull 40 past the top") << 0.0 << 40.0 << -20.0;
        QTest::newRow("push 100 within the content") << 0.0 << -100.0 << 100.0;
        QTest::newRow("from 30 pull 130: 30 inside, 100 past") << 30.0 << 130.0 << -50.0;
        QTest::newRow("push 100 past the bottom") << maxY << -100.0 << maxY + 50;
    }
    void dragMovesContentWithRubberBand()
    {
        QFETCH(qreal, startY);
        QFETCH(qreal, fingerDy);
        QFETCH(qreal, expectedY);
        VirtualClock clock;
        auto sv = makeScrollView();
        sv->setContentOffset(QPointF(0, startY));
        QSignalSpy offsets(sv.get(), &ScrollView::contentOffsetChanged);
        qint64 t = 1000;
        drag(*sv, QPointF(100, 300), QPointF(0, fingerDy), t);
        QVERIFY(sv->isDragging());
        QCOMPARE(sv->contentOffset().y(), expectedY);
        QCOMPARE(offsets.count(), 10); // every move notifies
        // Back to where the finger started: back to where the content started.
        sv->dragTo(QPointF(100, 300), t + 10);
        QCOMPARE(sv->contentOffset().y(), startY);
    }

    void releaseBouncesBackToInsetTop_data()
    {
        QTest::addColumn<qreal>("insetTop");
        QTest::newRow("no inset") << 0.0;
        QTest::newRow("inset 50") << 50.0;
    }
    void releaseBouncesBackToInsetTop()
    {
        QFETCH(qreal, insetTop);
        VirtualClock clock;
        auto sv = makeScrollView();
        sv->setContentInset(EdgeInsets{insetTop, 0, 0, 0});
        sv->setContentOffset(QPointF(0, -insetTop));
        QSignalSpy ended(sv.get(), &ScrollView::didEndDecelerating);
        qint64 t = 1000;
        drag(*sv, QPointF(100, 100), QPointF(0, 120), t);
        QCOMPARE(sv->contentOffset().y(), -insetTop - 60);
        sv->endDrag(QPointF(100, 220), t + 300); // held still before letting go: no velocity
        QVERIFY(!sv->isDragging());
        QVERIFY(sv->isDecelerating());
        clock.advance(100);
        const qreal midway = sv->contentOffset().y();
        QVERIFY2(midway > -insetTop - 60 && midway < -insetTop, qPrintable(QString::number(midway)));
        clock.advance(1500);
        QCOMPARE(sv->contentOffset().y(), -insetTop);
        QVERIFY(!sv->isDecelerating());
        QCOMPARE(ended.count(), 1);
    }

    // The release is announced before anything moves the offset, so an observer that reacts to the end
    // of the drag (a pull-to-refresh header) sees the offset the finger left.
    void releaseAnnouncedBeforeBounceMovesOffset()
    {
        VirtualClock clock;
        auto sv = makeScrollView();
        QStringList log;
        connect(sv.get(), &ScrollView::contentOffsetChanged,
                [&](QPointF p) { log << QString::number(p.y()); });
        connect(sv.get(), &ScrollView::draggingChanged, [&](bool on) {
            log << (on ? "drag" : "release");
            if (!on)
                log << "offset at release " + QString::number(sv->contentOffset().y());
        });
        connect(sv.get(), &ScrollView::didEndDragging,
                [&](bool decelerate) { log << (decelerate ? "will decelerate" : "stops"); });
        qint64 t = 0;
        drag(*sv, QPointF(100, 100), QPointF(0, 100), t);
        log.clear();
        sv->endDrag(QPointF(100, 200), t + 200);
        QCOMPARE(log, (QStringList{"release", "offset at release -50", "will decelerate"}));
        clock.advance(1000);
        QCOMPARE(log.last(), QString("0"));
    }

    // The pull-to-refresh header widens the top inset (animated) when the drag ends; the bounce
    // follows the moving edge and comes to rest at the new inset.
    void insetChangeDuringBounceRetargets()
    {
        VirtualClock clock;
        auto sv = makeScrollView();
        QVariantAnimation insetAnimation;
        insetAnimation.setDuration(300);
        insetAnimation.setStartValue(0.0);
        insetAnimation.setEndValue(50.0);
        connect(&insetAnimation, &QVariantAnimation::valueChanged, sv.get(), [&](const QVariant &v) {
            sv->setContentInset(EdgeInsets{v.toReal(), 0, 0, 0});
        });
        connect(sv.get(), &ScrollView::draggingChanged, [&](bool on) {
            if (!on)
                insetAnimation.start();
        });
        qint64 t = 0;
        drag(*sv, QPointF(100, 100), QPointF(0, 160), t);
        QCOMPARE(sv->contentOffset().y(), -80.0);
        sv->endDrag(QPointF(100, 260), t + 200);
        clock.advance(2000);
        QCOMPARE(sv->contentInset().top, 50.0);
        QCOMPARE(sv->contentOffset().y(), -50.0);
    }

    // When the inset shrinks back (the header stops loading) the resting content follows the edge.
    void restingOffsetFollowsShrinkingInset()
    {
        VirtualClock clock;
        auto sv = makeScrollView();
        sv->setContentInset(EdgeInsets{50, 0, 0, 0});
        sv->setContentOffset(QPointF(0, -50));
        QVariantAnimation insetAnimation;
        insetAnimation.setDuration(300);
        insetAnimation.setStartValue(50.0);
        insetAnimation.setEndValue(0.0);
        connect(&insetAnimation, &QVariantAnimation::valueChanged, sv.get(), [&](const QVariant &v) {
            sv->setContentInset(EdgeInsets{v.toReal(), 0, 0, 0});
        });
        insetAnimation.start();
        clock.advance(150);
        QVERIFY(sv->contentOffset().y() > -50 && sv->contentOffset().y() < 0);
        QCOMPARE(sv->contentOffset().y(), -sv->contentInset().top);
        clock.advance(300);
        QCOMPARE(sv->contentOffset().y(), 0.0);
        // An offset set from code outside the range is left alone by a later inset change.
        sv->setContentOffset(QPointF(0, -30));
        sv->setContentInset(EdgeInsets{10, 0, 0, 0});
        QCOMPARE(sv->contentOffset().y(), -30.0);
    }

    void pagingSnapsOnRelease_data()
    {
        QTest::addColumn<qreal>("fingerDx");
        QTest::addColumn<int>("moveMs"); // duration of the whole move
        QTest::addColumn<qreal>("expectedX");
        // The view is 300 wide and starts on page 1 (x = 300).
        QTest::newRow("slow 40% left stays") << -120.0 << 1000 << 300.0;
        QTest::newRow("slow 60% left moves on") << -180.0 << 1000 << 600.0;
        QTest::newRow("slow 60% right goes back") << 180.0 << 1000 << 0.0;
        QTest::newRow("fast flick 20% left moves on") << -60.0 << 60 << 600.0;
        QTest::newRow("fast flick 20% right goes back") << 60.0 << 60 << 0.0;
        QTest::newRow("fast long flick moves one page only") << -280.0 << 50 << 600.0;
    }
    void pagingSnapsOnRelease()
    {
        QFETCH(qreal, fingerDx);
        QFETCH(int, moveMs);
        QFETCH(qreal, expectedX);
        VirtualClock clock;
        auto sv = makeScrollView(QSizeF(1500, 200), QSize(300, 200));
        sv->setPagingEnabled(true);
        sv->setContentOffset(QPointF(300, 0));
        QSignalSpy ended(sv.get(), &ScrollView::didEndDecelerating);
        qint64 t = 0;
        sv->beginDrag(QPointF(150, 100), t);
        for (int i = 1; i <= 10; ++i)
            sv->dragTo(QPointF(150 + fingerDx * i / 10.0, 100), t + moveMs * i / 10);
        sv->endDrag(QPointF(150 + fingerDx, 100), t + moveMs);
        clock.advance(1000);
        QCOMPARE(sv->contentOffset(), QPointF(expectedX, 0));
        QCOMPARE(ended.count(), 1);
    }

    void animatedOffsetReachesTarget()
    {
        VirtualClock clock;
        auto sv = makeScrollView();
        QSignalSpy ended(sv.get(), &ScrollView::didEndScrollingAnimation);
        QSignalSpy offsets(sv.get(), &ScrollView::contentOffsetChanged);
        sv->setContentOffset(QPointF(0, 500), true);
        QVERIFY(sv->isAnimating());
        clock.advance(100);
        QVERIFY(sv->contentOffset().y() > 0 && sv->contentOffset().y() < 500);
        clock.advance(250);
        QCOMPARE(sv->contentOffset(), QPointF(0, 500));
        QVERIFY(!sv->isAnimating());
        QCOMPARE(ended.count(), 1);
        QVERIFY(offsets.count() > 5);
        // A plain set notifies even when the value does not change.
        offsets.clear();
        sv->setContentOffset(QPointF(0, 500));
        QCOMPARE(offsets.count(), 1);
    }

    void flingDeceleratesAndBouncesAtTheEnd()
    {
        VirtualClock clock;
        auto sv = makeScrollView();
        QSignalSpy ended(sv.get(), &ScrollView::didEndDecelerating);
        qint64 t = 0;
        // 300 px in 50 ms upwards: a fast fling towards the bottom.
        sv->beginDrag(QPointF(100, 500), t);
        for (int i = 1; i <= 5; ++i)
            sv->dragTo(QPointF(100, 500 - 60 * i), t += 10);
        sv->endDrag(QPointF(100, 200), t);
        QVERIFY(sv->isDecelerating());
        clock.advance(200);
        QVERIFY(sv->contentOffset().y() > 500);
        qreal furthest = 0;
        connect(sv.get(), &ScrollView::contentOffsetChanged,
                [&](QPointF p) { furthest = std::max(furthest, p.y()); });
        clock.advance(5000);
        QVERIFY(!sv->isDecelerating());
        QCOMPARE(ended.count(), 1);
        QVERIFY(furthest > sv->maximumContentOffset().y()); // went past the end and came back
        QCOMPARE(sv->contentOffset().y(), sv->maximumContentOffset().y());

        // A slower fling coasts and stops inside the content.
        sv->setContentOffset(QPointF(0, 0));
        drag(*sv, QPointF(100, 500), QPointF(0, -50), t);
        sv->endDrag(QPointF(100, 450), t);
        clock.advance(5000);
        QVERIFY(sv->contentOffset().y() > 60 && sv->contentOffset().y() < sv->maximumContentOffset().y());
        QCOMPARE(ended.count(), 2);
    }

    void withoutBouncesTheDragStopsAtTheEdge()
    {
        VirtualClock clock;
        auto sv = makeScrollView();
        sv->setBounces(false);
        qint64 t = 0;
        drag(*sv, QPointF(100, 100), QPointF(0, 100), t);
        QCOMPARE(sv->contentOffset().y(), 0.0);
        sv->endDrag(QPointF(100, 200), t + 200);
        QVERIFY(!sv->isDecelerating());
    }

    // Children live in content coordinates: one placed above the content comes into view when the
    // content is pulled down.
    void childrenAboveTheContentShowWhenPulled()
    {
        VirtualClock clock;
        auto sv = makeScrollView();
        auto *header = new QLabel("header", sv->contentView());
        header->setGeometry(0, -50, 375, 50);
        header->show();
        QCOMPARE(sv->contentFrame(header), QRectF(0, -50, 375, 50));
        QVERIFY(header->visibleRegion().isEmpty());
        qint64 t = 0;
        drag(*sv, QPointF(100, 100), QPointF(0, 100), t);
        QCOMPARE(header->geometry(), QRect(0, 0, 375, 50));
        QVERIFY(!header->visibleRegion().isEmpty());

        // Geometry set while the content is scrolled is still taken as content coordinates; a resize
        // keeps the content position.
        sv->endDrag(QPointF(100, 200), t + 200);
        clock.advance(1000);
        sv->setContentOffset(QPointF(0, 300));
        auto *label = new QLabel("row", sv->contentView());
        label->setGeometry(0, 400, 375, 44);
        label->show();
        QCOMPARE(sv->contentFrame(label), QRectF(0, 400, 375, 44));
        QCOMPARE(label->geometry(), QRect(0, 100, 375, 44));
        label->resize(200, 60);
        QCOMPARE(sv->contentFrame(label), QRectF(0, 400, 200, 60));
        sv->setContentFrame(label, QRectF(10, 310, 100, 20));
        QCOMPARE(label->geometry(), QRect(10, 10, 100, 20));

        // Deleted children are forgotten; the scroll view keeps working and goes away cleanly.
        delete label;
        header->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sv->setContentOffset(QPointF(0, 10));
        QCOMPARE(sv->contentView()->children().size(), 0);
    }

    // A mouse drag that starts on a button scrolls and lets the button go without a click; a click on
    // the button still clicks it.
    void mouseDragFromAButtonScrolls()
    {
        VirtualClock clock;
        auto sv = makeScrollView();
        auto *button = new QPushButton("tap", sv->contentView());
        sv->addSubview(button, QRectF(50, 100, 200, 100));
        QSignalSpy clicked(button, &QPushButton::clicked);
        QSignalSpy dragging(sv.get(), &ScrollView::draggingChanged);

        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(100, 50));
        QVERIFY(button->isDown());
        QVERIFY(sv->isTracking());
        QTest::mouseMove(button, QPoint(100, 45), 20);
        QVERIFY(!sv->isDragging()); // within the drag threshold
        // The button moves with the content: give later positions in the scroll view's coordinates.
        QTest::mouseMove(sv.get(), QPoint(150, 50), 20);
        QVERIFY(sv->isDragging());
        QVERIFY(!button->isDown());
        QCOMPARE(sv->contentOffset().y(), 100.0); // 1:1 from the press point
        QTest::mouseRelease(sv.get(), Qt::LeftButton, {}, QPoint(150, 50), 300);
        QVERIFY(!sv->isDragging());
        QVERIFY(!sv->isTracking());
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(dragging.count(), 2);

        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(sv->contentOffset().y(), 100.0);
    }

    // Plain content (a label, which ignores the mouse and the wheel, in a box) hands each event on to
    // every parent up to the scroll view: a drag over it moves the content once, 1:1 with the pointer,
    // and a wheel notch scrolls one notch. A press that a parent of the label takes (a button) is let
    // go when the drag begins.
    void plainContentScrollsOnce()
    {
        VirtualClock clock;
        auto sv = makeScrollView();
        auto *box = new QWidget;
        sv->addSubview(box, QRectF(0, 0, 375, 600));
        auto *label = new QLabel("row", box);
        label->setGeometry(0, 0, 375, 600);
        label->show();
        QSignalSpy dragging(sv.get(), &ScrollView::draggingChanged);
        PointerDrag pointer(sv.get());
        QCOMPARE(pointer.hit(QPoint(100, 400)), label);
        pointer.press(QPoint(100, 400));
        for (int y = 380; y >= 250; y -= 10)
            pointer.moveTo(QPoint(100, y));
        QVERIFY(sv->isDragging());
        QCOMPARE(sv->contentOffset().y(), 150.0);
        pointer.releaseAt(QPoint(100, 250));
        clock.advance(3000); // the fling the release starts comes to rest
        QCOMPARE(dragging.count(), 2);
        const qreal rest = sv->contentOffset().y();
        QVERIFY(rest > 150 && rest < sv->maximumContentOffset().y() - 60);

        pointer.wheel(QPoint(100, 300), QPoint(0, -120));
        clock.advance(1000);
        QCOMPARE(sv->contentOffset().y(), rest + 60);

        // A button under a label: the drag lets the button go without a click; a click still clicks.
        sv->setContentOffset(QPointF());
        auto *button = new QPushButton;
        sv->addSubview(button, QRectF(0, 0, 375, 100));
        auto *caption = new QLabel("caption", button);
        caption->setGeometry(10, 10, 200, 80);
        caption->show();
        QSignalSpy clicked(button, &QPushButton::clicked);
        QCOMPARE(pointer.hit(QPoint(50, 50)), caption);
        pointer.press(QPoint(50, 50));
        QVERIFY(button->isDown());
        pointer.moveTo(QPoint(50, 120));
        QVERIFY(sv->isDragging());
        QVERIFY(!button->isDown());
        pointer.releaseAt(QPoint(50, 120));
        clock.advance(3000);
        QCOMPARE(clicked.count(), 0);
        pointer.click(QPoint(50, 50));
        QCOMPARE(clicked.count(), 1);
    }

    // The innermost scroll view that can move along the drag's axis takes it.
    void nestedScrollViewsShareByAxis()
    {
        VirtualClock clock;
        auto outer = makeScrollView();
        auto *inner = new ScrollView;
        outer->addSubview(inner, QRectF(0, 0, 375, 200));
        inner->setContentSize(QSizeF(375 * 3, 200));
        QTest::mousePress(inner, Qt::LeftButton, {}, QPoint(200, 100));
        QTest::mouseMove(inner, QPoint(100, 105), 20);
        QVERIFY(inner->isDragging());
        QVERIFY(!outer->isDragging());
        QTest::mouseRelease(inner, Qt::LeftButton, {}, QPoint(100, 105), 300);
        QCOMPARE(inner->contentOffset(), QPointF(100, 0));

        QTest::mousePress(inner, Qt::LeftButton, {}, QPoint(200, 150));
        QTest::mouseMove(outer.get(), QPoint(205, 50), 20);
        QVERIFY(outer->isDragging());
        QVERIFY(!inner->isDragging());
        QTest::mouseRelease(outer.get(), Qt::LeftButton, {}, QPoint(205, 50), 300);
        QCOMPARE(outer->contentOffset(), QPointF(0, 100));
    }

    void wheelScrollsWithinTheRange()
    {
        VirtualClock clock;
        auto sv = makeScrollView();
        auto wheel = [&](int notches) {
            QWheelEvent event(QPointF(100, 100), sv->mapToGlobal(QPointF(100, 100)), QPoint(),
                              QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QCoreApplication::sendEvent(sv.get(), &event);
            return event.isAccepted();
        };
        QVERIFY(!wheel(1)); // already at the top: left to an enclosing view
        QCOMPARE(sv->contentOffset().y(), 0.0);
        QVERIFY(wheel(-2));
        QCOMPARE(sv->contentOffset().y(), 120.0);
        QVERIFY(wheel(-100));
        QCOMPARE(sv->contentOffset().y(), sv->maximumContentOffset().y());

        // The wheel is a user scroll: it reaches the infinite-scrolling footer.
        int loads = 0;
        sv->addInfiniteScrollingWithActionHandler([&] { ++loads; });
        QVERIFY(wheel(-1));
        QCOMPARE(loads, 1);
    }

    // A horizontal pager inside a list that scrolls up and down leaves the vertical wheel to the list
    // (a banner in a news list); the sideways wheel and a pager on its own turn one page per notch.
    void pagingViewInAListLeavesTheVerticalWheel()
    {
        VirtualClock clock;
        auto list = makeScrollView(QSizeF(300, 2000), QSize(300, 600));
        auto *sv = new ScrollView;
        sv->resize(300, 200);
        sv->setContentSize(QSizeF(900, 200));
        sv->setPagingEnabled(true);
        list->addSubview(sv, QRectF(0, 0, 300, 200));
        const auto send = [sv](QPoint angle) {
            QWheelEvent event(QPointF(100, 100), sv->mapToGlobal(QPointF(100, 100)), QPoint(), angle,
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(sv, &event);
            return event.isAccepted();
        };
        QVERIFY(!send(QPoint(0, -120)));
        clock.advance(1000);
        QCOMPARE(sv->contentOffset(), QPointF(0, 0));
        QVERIFY(send(QPoint(-120, 0)));
        clock.advance(1000);
        QCOMPARE(sv->contentOffset(), QPointF(300, 0));
        sv->setParent(nullptr);
        sv->show();
        QVERIFY(send(QPoint(0, -120)));
        clock.advance(1000);
        QCOMPARE(sv->contentOffset(), QPointF(600, 0));
        QVERIFY(!send(QPoint(0, -120))); // the last page: the wheel goes on
        delete sv;
    }

    // An observer may delete the scroll view from any of its notifications, also while it moves.
    void observerMayDeleteTheView_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::addColumn<bool>("fling");
        QTest::newRow("offset change during a fling") << "contentOffsetChanged" << true;
        QTest::newRow("offset change during an animation") << "contentOffsetChanged" << false;
        QTest::newRow("end of a fling") << "didEndDecelerating" << true;
        QTest::newRow("end of an animation") << "didEndScrollingAnimation" << false;
        QTest::newRow("release") << "draggingChanged" << true;
    }
    void observerMayDeleteTheView()
    {
        QFETCH(QString, signal);
        QFETCH(bool, fling);
        VirtualClock clock;
        QPointer<ScrollView> sv = makeScrollView().release();
        auto *picture = new QLabel;
        sv->addSubview(picture, QRectF(0, 0, 375, 2000));
        auto remove = [&] {
            if (sv && sv->contentOffset().y() > (signal == "contentOffsetChanged" ? 200 : 0))
                delete sv.data();
        };
        if (signal == "contentOffsetChanged")
            connect(sv, &ScrollView::contentOffsetChanged, remove);
        else if (signal == "didEndDecelerating")
            connect(sv, &ScrollView::didEndDecelerating, remove);
        else if (signal == "didEndScrollingAnimation")
            connect(sv, &ScrollView::didEndScrollingAnimation, remove);
        else
            connect(sv, &ScrollView::draggingChanged, remove);
        if (fling) {
            qint64 t = 0;
            sv->beginDrag(QPointF(100, 500), t);
            for (int i = 1; i <= 5; ++i)
                sv->dragTo(QPointF(100, 500 - 30 * i), t += 10);
            sv->endDrag(QPointF(100, 350), t);
        } else {
            sv->setContentOffset(QPointF(0, 500), true);
        }
        clock.advance(5000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!sv);
    }

    // A zoom scale of 0 (a minimum worked out before the view had a size) is not taken.
    void zoomScaleStaysPositive()
    {
        VirtualClock clock;
        auto sv = makeScrollView(QSizeF(), QSize(0, 0));
        auto *picture = new QLabel;
        sv->addSubview(picture, QRectF(0, 0, 300, 400));
        sv->setViewForZooming(picture);
        sv->setMinimumZoomScale(0);
        sv->setMaximumZoomScale(2);
        sv->zoomToRect(QRectF(0, 0, 300, 400), false);
        sv->setZoomScale(0);
        QCOMPARE(sv->zoomScale(), 1.0);
        QCOMPARE(sv->contentSize(), QSizeF(300, 400));
        sv->resize(300, 400);
        sv->setZoomScale(2);
        QCOMPARE(sv->contentOffset(), QPointF(150, 200));
    }

    void zoomScalesTheZoomedView()
    {
        VirtualClock clock;
        auto sv = makeScrollView(QSizeF(), QSize(300, 400));
        auto *picture = new QLabel;
        sv->addSubview(picture, QRectF(0, 0, 300, 400));
        sv->setViewForZooming(picture);
        sv->setMinimumZoomScale(1);
        sv->setMaximumZoomScale(2);
        QCOMPARE(sv->contentSize(), QSizeF(300, 400));

        sv->setZoomScale(3); // clamped to the maximum, about the centre
        QCOMPARE(sv->zoomScale(), 2.0);
        QCOMPARE(sv->contentSize(), QSizeF(600, 800));
        QCOMPARE(picture->geometry().size(), QSize(600, 800));
        QCOMPARE(sv->contentOffset(), QPointF(150, 200));

        sv->setZoomScale(1, true);
        clock.advance(400);
        QCOMPARE(sv->zoomScale(), 1.0);
        QCOMPARE(sv->contentOffset(), QPointF(0, 0));

        // Zooming to the top-left quarter fills the view with it.
        sv->zoomToRect(QRectF(0, 0, 150, 200), true);
        clock.advance(400);
        QCOMPARE(sv->zoomScale(), 2.0);
        QCOMPARE(sv->contentOffset(), QPointF(0, 0));
        QCOMPARE(picture->geometry(), QRect(0, 0, 600, 800));
    }

    void ctrlWheelZoomsAboutThePointer()
    {
        VirtualClock clock;
        auto sv = makeScrollView(QSizeF(), QSize(300, 400));
        auto *picture = new QLabel;
        sv->addSubview(picture, QRectF(0, 0, 300, 400));
        sv->setViewForZooming(picture);
        sv->setMinimumZoomScale(1);
        sv->setMaximumZoomScale(2);
        const QPointF pointer(60, 80);
        auto ctrlWheel = [&](int notches) {
            QWheelEvent event(pointer, sv->mapToGlobal(pointer), QPoint(), QPoint(0, 120 * notches),
                              Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(sv.get(), &event);
            return event.isAccepted();
        };

        // One notch zooms by 1.2 at once; the picture point under the pointer stays under it.
        QVERIFY(ctrlWheel(1));
        QCOMPARE(sv->zoomScale(), 1.2);
        QCOMPARE(sv->contentSize(), QSizeF(360, 480));
        QCOMPARE(sv->contentOffset(), QPointF(12, 16));
        QVERIFY(!sv->isAnimating());

        QVERIFY(ctrlWheel(10)); // clamped to the maximum
        QCOMPARE(sv->zoomScale(), 2.0);
        QCOMPARE(sv->contentOffset(), QPointF(60, 80));

        QVERIFY(ctrlWheel(-10)); // clamped to the minimum
        QCOMPARE(sv->zoomScale(), 1.0);
        QCOMPARE(sv->contentOffset(), QPointF(0, 0));
    }
};

QTEST_MAIN(TestScrollView)
#include "tst_scrollview.moc"
