// The pull-to-refresh header on a real scroll view, driven by drags, code and the virtual clock.
#include "Common/EWPullToRefreshView.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "Foundation/Scheduler.h"
#include "UI/Label.h"
#include "UI/ScrollView.h"
#include "UI/Window.h"

#include <QPainterPath>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {
constexpr qreal kNoRing = std::numeric_limits<qreal>::quiet_NaN();

std::unique_ptr<ScrollView> makeScrollView(qreal topInset)
{
    auto sv = std::make_unique<ScrollView>();
    sv->resize(375, 667);
    sv->setContentSize(QSizeF(375, 2000));
    sv->setContentInset(EdgeInsets{topInset, 0, 0, 0});
    sv->setContentOffset(QPointF(0, -topInset));
    sv->show();
    return sv;
}

QString textFor(uint state)
{
    return state == 0 ? "下拉刷新..." : state == 1 ? "松开即可刷新..." : "数据加载中...";
}

// Plays a trace on a scroll view with a header:
//   d<y> drag to content offset y (a drag starts from where the content rests; pulls stay above the
//        top edge of the inset range, where the content moves at half the finger's pace)
//   r    release        s<y> set the offset by code     w  let 1 s pass
//   t    trigger from code                              x  stop the loading state
//   a    add a header again (its action counts 100)     h  hide the header, v show it again
//   l    take the header out of its scroll view
struct Player
{
    ScrollView *sv;
    VirtualClock &clock;
    int &actions;
    std::unique_ptr<EWPullToRefreshView> takenOut;
    QPointF finger{100, 100};
    qint64 t = 1000;

    void play(const QString &trace)
    {
        for (const QString &step : trace.split(' ', Qt::SkipEmptyParts)) {
            const QChar op = step.at(0);
            const qreal y = step.mid(1).toDouble();
            if (op == 'd') {
                const qreal lo = sv->minimumContentOffset().y();
                if (!sv->isDragging()) {
                    finger = QPointF(100, 100);
                    sv->beginDrag(finger, t);
                }
                // Past the top edge the content follows at half the finger's movement.
                const qreal fingerY = 100 + 2 * (lo - y);
                t += 50;
                finger.setY(fingerY);
                sv->dragTo(finger, t);
                QCOMPARE(sv->contentOffset().y(), y);
            } else if (op == 'r') {
                t += 300; // held still before letting go: no fling
                sv->endDrag(finger, t);
            } else if (op == 's') {
                sv->setContentOffset(QPointF(0, y));
            } else if (op == 'w') {
                clock.advance(1000);
                t += 1000;
            } else if (op == 't') {
                PullToRefresh::triggerPullToRefresh(sv);
            } else if (op == 'x') {
                PullToRefresh::pullToRefreshView(sv)->stopAnimating();
            } else if (op == 'a') {
                PullToRefresh::addPullToRefreshWithActionHandler(sv, [this] { actions += 100; });
            } else if (op == 'h') {
                PullToRefresh::setShowsPullToRefresh(sv, false);
            } else if (op == 'v') {
                PullToRefresh::setShowsPullToRefresh(sv, true);
            } else if (op == 'l') {
                EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(sv);
                header->setParent(nullptr);
                takenOut.reset(header);
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
        }
    }
};
} // namespace

class TestPullToRefresh : public QObject
{
    Q_OBJECT
private slots:
    void scrollStep_data()
    {
        QTest::addColumn<qreal>("topInset");
        QTest::addColumn<QString>("trace");
        QTest::addColumn<uint>("state");
        QTest::addColumn<qreal>("progress"); // kNoRing: no ring drawn
        QTest::addColumn<int>("actions");
        QTest::addColumn<qreal>("offsetY");
        QTest::addColumn<qreal>("insetTop");
        QTest::addColumn<bool>("observing");

        // With no top inset the ring starts after 25 pt of pull and is full at the threshold of 50.
        QTest::newRow("short pull") << 0.0 << "d-30 d-40" << 0u << 0.6 << 0 << -40.0 << 0.0 << true;
        QTest::newRow("first 25 pt: no ring") << 0.0 << "d-20" << 0u << kNoRing << 0 << -20.0 << 0.0 << true;
        QTest::newRow("short pull released")
            << 0.0 << "d-30 d-40 r w" << 0u << kNoRing << 0 << 0.0 << 0.0 << true;
        QTest::newRow("past while dragging") << 0.0 << "d-60" << 1u << 1.0 << 0 << -60.0 << 0.0 << true;
        QTest::newRow("past and back while dragging")
            << 0.0 << "d-60 d-40" << 0u << 0.6 << 0 << -40.0 << 0.0 << true;
        QTest::newRow("past, back, released")
            << 0.0 << "d-60 d-40 r w" << 0u << kNoRing << 0 << 0.0 << 0.0 << true;
        QTest::newRow("past and released")
            << 0.0 << "d-60 r w" << 2u << kNoRing << 1 << -50.0 << 50.0 << true;
        QTest::newRow("loading, stopped")
            << 0.0 << "d-60 r w x w" << 0u << kNoRing << 1 << 0.0 << 0.0 << true;
        // The threshold moves with the top inset: -50 - 64.
        QTest::newRow("inset 64, short")
            << 64.0 << "d-100" << 0u << 75.0 / 89.0 << 0 << -100.0 << 64.0 << true;
        QTest::newRow("inset 64, past and released")
            << 64.0 << "d-120 r w" << 2u << kNoRing << 1 << -114.0 << 114.0 << true;
        // Without a drag nothing triggers, however far the content goes.
        QTest::newRow("code sets an offset past the threshold")
            << 0.0 << "s-80" << 0u << kNoRing << 0 << -80.0 << 0.0 << true;
        // A start from code at offset 0 scrolls the header into view and back.
        QTest::newRow("trigger at 0") << 0.0 << "t w" << 2u << kNoRing << 1 << -50.0 << 50.0 << true;
        QTest::newRow("trigger at 0, stopped")
            << 0.0 << "t w x w" << 0u << kNoRing << 1 << 0.0 << 0.0 << true;
        QTest::newRow("trigger elsewhere") << 0.0 << "s200 t w" << 2u << kNoRing << 1 << 200.0 << 0.0 << true;
        QTest::newRow("trigger elsewhere, stopped")
            << 0.0 << "s200 t w x w" << 0u << kNoRing << 1 << 200.0 << 0.0 << true;
        QTest::newRow("trigger while loading runs the action again")
            << 0.0 << "t w t w" << 2u << kNoRing << 2 << -50.0 << 50.0 << true;
        // While loading the inset follows the offset: 0 when scrolled away, at most 50.
        QTest::newRow("loading, scrolled down")
            << 0.0 << "d-60 r w s120" << 2u << kNoRing << 1 << 120.0 << 0.0 << true;
        QTest::newRow("loading, back near the top")
            << 0.0 << "d-60 r w s120 s-30" << 2u << kNoRing << 1 << -30.0 << 30.0 << true;
        QTest::newRow("loading, pulled far")
            << 0.0 << "d-60 r w s120 s-80" << 2u << kNoRing << 1 << -80.0 << 50.0 << true;
        QTest::newRow("adding twice keeps the first")
            << 0.0 << "a d-60 r w" << 2u << kNoRing << 1 << -50.0 << 50.0 << true;
        // Hidden while loading: the inset goes back, the state stays, the offset no longer counts.
        QTest::newRow("hidden while loading")
            << 0.0 << "d-60 r w h w s-80" << 2u << kNoRing << 1 << -80.0 << 0.0 << false;
        QTest::newRow("inset 64, hidden while loading")
            << 64.0 << "d-120 r w h w" << 2u << kNoRing << 1 << -64.0 << 64.0 << false;
        QTest::newRow("hidden while loading, shown again")
            << 0.0 << "d-60 r w h w v s-30" << 2u << kNoRing << 1 << -30.0 << 30.0 << true;
        QTest::newRow("taken out of its scroll view")
            << 0.0 << "l d-60 r w" << 0u << kNoRing << 0 << 0.0 << 0.0 << false;
    }
    void scrollStep()
    {
        QFETCH(qreal, topInset);
        QFETCH(QString, trace);
        QFETCH(uint, state);
        QFETCH(qreal, progress);
        QFETCH(int, actions);
        QFETCH(qreal, offsetY);
        QFETCH(qreal, insetTop);
        QFETCH(bool, observing);

        VirtualClock clock;
        auto sv = makeScrollView(topInset);
        int ran = 0;
        PullToRefresh::addPullToRefreshWithActionHandler(sv.get(), [&ran] { ++ran; });
        EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(sv.get());
        QVERIFY(header);
        QCOMPARE(header->originalTopInset(), topInset);
        Player player{sv.get(), clock, ran, {}};
        player.play(trace);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(PullToRefresh::pullToRefreshView(sv.get()), header);
        QCOMPARE(header->state(), state);
        if (std::isnan(progress))
            QVERIFY2(!header->showsProgressRing(), qPrintable(QString::number(header->progress())));
        else
            QCOMPARE(header->progress(), progress);
        QCOMPARE(header->progressPath().isEmpty(), !header->showsProgressRing());
        QCOMPARE(ran, actions);
        QCOMPARE(sv->contentOffset().y(), offsetY);
        QCOMPARE(sv->contentInset().top, insetTop);
        QCOMPARE(header->isObserving(), observing);
        // The look follows the state.
        QCOMPARE(header->subTitleLabel()->text(), textFor(state));
        QCOMPARE(header->showsLoadingImage(), state == EWPullToRefreshView::Loading);
        QCOMPARE(header->isRotating(), state == EWPullToRefreshView::Loading);
    }

    void geometryAndRing()
    {
        Window window(QSize(320, 568));
        window.makeKeyAndVisible();
        auto sv = makeScrollView(0);
        sv->resize(320, 500);
        PullToRefresh::addPullToRefreshWithActionHandler(sv.get(), [] {});
        EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(sv.get());
        QCOMPARE(sv->contentFrame(header), QRectF(0, -50, 320, 50));
        // Image and label, 129 pt together, centred on the screen's width.
        QCOMPARE(header->imageView()->geometry(), QRect(95, 16, 29, 29));
        QCOMPARE(header->subTitleLabel()->geometry(), QRect(124, 16, 100, 29));
        QCOMPARE(header->subTitleLabel()->textFormat(), Qt::PlainText);
        // The header spans its scroll view when that changes width.
        sv->resize(300, 500);
        QCOMPARE(sv->contentFrame(header), QRectF(0, -50, 300, 50));

        // A full ring: radius 11 around the image view's centre.
        header->setProgress(1);
        QCOMPARE(header->progressPath().boundingRect(), QRectF(3.5, 3.5, 22, 22));
        // A quarter: from the bottom, clockwise, to the left-hand point.
        header->setProgress(0.25);
        const QPainterPath quarter = header->progressPath();
        QCOMPARE(quarter.pointAtPercent(0), QPointF(14.5, 25.5));
        QCOMPARE(quarter.pointAtPercent(1), QPointF(3.5, 14.5));
        QCOMPARE(quarter.pointAtPercent(0.5).x() < 14.5 && quarter.pointAtPercent(0.5).y() > 14.5, true);
        header->setProgress(1.01);
        QVERIFY(header->progressPath().isEmpty());
        header->setProgress(0);
        QVERIFY(header->progressPath().isEmpty());
    }

    void loadingPictureTurns()
    {
        VirtualClock clock;
        auto sv = makeScrollView(0);
        PullToRefresh::addPullToRefreshWithActionHandler(sv.get(), [] {});
        EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(sv.get());
        const QPixmap picture = EWPullToRefreshView::loadingImage();
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.deviceIndependentSize(), QSizeF(29, 29));
        PullToRefresh::triggerPullToRefresh(sv.get());
        clock.advance(125); // a quarter turn
        const QImage quarter = header->imageView()->grab().toImage();
        clock.advance(375); // a full turn: as at the start
        const QImage full = header->imageView()->grab().toImage();
        clock.advance(500);
        QCOMPARE(header->imageView()->grab().toImage(), full);
        QVERIFY(quarter != full);
        header->stopAnimating();
        QVERIFY(!header->isRotating());
        QVERIFY(!header->showsLoadingImage());
    }
};

QTEST_MAIN(TestPullToRefresh)
#include "tst_pull_to_refresh.moc"
