// The pop-up windows on the key window's overlay layer: fades, taps, hide handlers and cards added
// while a window fades out.
#include "Common/JVClearPopWindow.h"
#include "Common/JVPopWindow.h"
#include "Common/LOLWindow.h"

#include "Foundation/Scheduler.h"
#include "PointerDrag.h"
#include "UI/Animation.h"
#include "UI/Button.h"
#include "UI/ViewController.h"
#include "UI/Window.h"

#include <QPointer>
#include <QTest>

#include <optional>

namespace {
QWidget *card(QWidget *window)
{
    auto *card = new QWidget(window);
    card->setGeometry(100, 200, 175, 100);
    card->show();
    return card;
}

void tap(QWidget *widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

class CountingWindow : public OverlayWindow
{
public:
    CountingWindow() : OverlayWindow(QColor(0, 0, 0, 77)) { setTapToHide(true); }
    void tapRecognizerHandler() override
    {
        ++taps;
        OverlayWindow::tapRecognizerHandler();
    }
    int taps = 0;
};
} // namespace

class TestOverlayWindows : public QObject
{
    Q_OBJECT

    std::optional<VirtualClock> clock;
    std::optional<Window> window;

    template <typename W> void reset(W *overlay)
    {
        overlay->hide();
        clock->advance(OverlayWindow::kFadeMs + 16);
    }

private slots:
    void init()
    {
        clock.emplace();
        window.emplace();
        window->setRootViewController(new ViewController); // a white screen below
        window->show();
    }
    void cleanup()
    {
        reset(JVPopWindow::sharedWindow());
        reset(LOLWindow::sharedWindow());
        reset(JVClearPopWindow::sharedWindow());
        window.reset();
        clock.reset();
    }

    void showFadesInAboveEverythingOverTheWholeWindow()
    {
        JVPopWindow *pop = JVPopWindow::sharedWindow();
        QCOMPARE(JVPopWindow::sharedWindow(), pop); // one shared window
        pop->show();
        QCOMPARE(pop->parentWidget(), window->overlayLayer());
        QCOMPARE(pop->geometry(), window->overlayLayer()->rect());
        QVERIFY(pop->isVisible());
        QCOMPARE(Animation::opacityOf(pop), 0.0);
        clock->advance(150);
        QVERIFY(Animation::opacityOf(pop) > 0.0 && Animation::opacityOf(pop) < 1.0);
        clock->advance(200);
        QCOMPARE(Animation::opacityOf(pop), 1.0);
        window->setScreenSize(QSize(414, 736));
        QCOMPARE(pop->geometry(), QRect(0, 0, 414, 736));
        // Everything below is dimmed: black at 30 % over the white screen.
        const QColor dimmed = window->grab().toImage().pixelColor(200, 400);
        QVERIFY2(dimmed.red() < 200 && dimmed.red() > 150, qPrintable(dimmed.name()));
    }

    void tapOnTheDimmedAreaHidesAndDiscardsTheCard()
    {
        JVPopWindow *pop = JVPopWindow::sharedWindow();
        QPointer<QWidget> first = card(pop);
        pop->show();
        clock->advance(400);
        tap(pop, QPoint(10, 10));
        QVERIFY(first); // removed when the fade-out ends
        clock->advance(400);
        QVERIFY(!first);
        QVERIFY(!pop->isVisible()); // takes no input any more
        QVERIFY(!window->overlayLayer()->isVisible());
    }

    void tapOnACardButtonRunsTheButtonOnly()
    {
        JVPopWindow *pop = JVPopWindow::sharedWindow();
        QWidget *host = card(pop);
        auto *button = new Button(host);
        button->setGeometry(10, 10, 80, 40);
        button->show();
        int taps = 0;
        button->setHandler([&] { ++taps; });
        pop->show();
        clock->advance(400);
        tap(button, QPoint(5, 5));
        QCOMPARE(taps, 1);
        clock->advance(400);
        QVERIFY(pop->isShown());
        QVERIFY(pop->isVisible());
        // A press on a card's plain area reaches the window.
        tap(host, QPoint(150, 80));
        clock->advance(400);
        QVERIFY(!pop->isVisible());
    }

    // A press that moves past the drag distance is no tap, wherever it ends: a drag across the dimmed
    // area keeps the pop-up and its card. A press that stays within the distance is a tap.
    void dragAcrossTheDimmedAreaIsNoTap_data()
    {
        QTest::addColumn<QList<QPoint>>("path");
        QTest::addColumn<bool>("closes");
        QTest::newRow("120 px sideways") << QList<QPoint>{{40, 450}, {100, 450}, {160, 450}} << false;
        QTest::newRow("there and back") << QList<QPoint>{{40, 450}, {160, 450}, {40, 450}} << false;
        QTest::newRow("down the window") << QList<QPoint>{{300, 80}, {300, 300}, {300, 600}} << false;
        QTest::newRow("within the distance") << QList<QPoint>{{40, 450}, {44, 454}, {46, 450}} << true;
    }
    void dragAcrossTheDimmedAreaIsNoTap()
    {
        QFETCH(QList<QPoint>, path);
        QFETCH(bool, closes);
        JVPopWindow *pop = JVPopWindow::sharedWindow();
        QPointer<QWidget> host = card(pop);
        pop->show();
        clock->advance(400);
        PointerDrag pointer(&*window);
        pointer.press(path.first());
        for (const QPoint &at : path.mid(1))
            pointer.moveTo(at);
        pointer.releaseAt(path.last());
        clock->advance(400);
        QCOMPARE(pop->isVisible(), !closes);
        QCOMPARE(bool(host), !closes);
    }

    // A double click acts once: on a control that opens a pop-up it opens it, and its second click does
    // not tap the pop-up it opened; on the dimmed area it closes the pop-up and clicks nothing beneath.
    void doubleClickActsOnce()
    {
        JVPopWindow *pop = JVPopWindow::sharedWindow();
        auto *opener = new Button(window->rootViewController()->view());
        opener->setGeometry(20, 420, 200, 60);
        opener->show();
        int opened = 0;
        opener->setHandler([&] {
            ++opened;
            card(pop);
            pop->show();
        });
        PointerDrag pointer(&*window);
        pointer.doubleClick(QPoint(60, 450));
        QCOMPARE(opened, 1);
        clock->advance(400);
        QVERIFY(pop->isShown());
        QVERIFY(pop->isVisible());

        pointer.doubleClick(QPoint(60, 450)); // the dimmed area over the opener
        QVERIFY(!pop->isShown());
        clock->advance(400);
        QCOMPARE(opened, 1);
        QVERIFY(!pop->isVisible());
        // The next click is a click again.
        pointer.click(QPoint(60, 450));
        QCOMPARE(opened, 2);
    }

    void lolWindowIgnoresTaps()
    {
        LOLWindow *lol = LOLWindow::sharedWindow();
        QPointer<QWidget> first = card(lol);
        lol->show();
        clock->advance(400);
        for (int i = 0; i < 3; ++i)
            tap(lol, QPoint(10, 10));
        clock->advance(400);
        QVERIFY(lol->isVisible());
        QVERIFY(first);
    }

    void repeatedShowsHandleATapOnce()
    {
        CountingWindow counting;
        for (int i = 0; i < 3; ++i) {
            counting.show();
            clock->advance(400);
        }
        tap(&counting, QPoint(10, 10));
        QCOMPARE(counting.taps, 1);
        clock->advance(400);
        QVERIFY(!counting.isVisible());
    }

    void clearWindowReportsItsHideOnceBeforeTheFade()
    {
        JVClearPopWindow *clear = JVClearPopWindow::sharedWindow();
        QList<qreal> opacityAtHandler;
        clear->setHideHandler([&](JVClearPopWindow *w) {
            QCOMPARE(w, clear);
            opacityAtHandler << Animation::opacityOf(w);
        });
        clear->show();
        clock->advance(400);
        tap(clear, QPoint(10, 10));
        QCOMPARE(opacityAtHandler, QList<qreal>{1.0});
        clock->advance(400);
        clear->show();
        clock->advance(400);
        clear->hide(); // no new handler: nothing reported
        QCOMPARE(opacityAtHandler.size(), 1);
        QVERIFY(!clear->hideHandler());
    }

    void hideOfANeverShownWindowRemovesItsCards()
    {
        LOLWindow *lol = LOLWindow::sharedWindow();
        QPointer<QWidget> a = card(lol);
        QPointer<QWidget> b = card(lol);
        lol->hide();
        clock->advance(400);
        QVERIFY(!a);
        QVERIFY(!b);
        QVERIFY(!lol->isVisible());
    }

    void cardShownDuringTheFadeOutIsKept()
    {
        LOLWindow *lol = LOLWindow::sharedWindow();
        QPointer<QWidget> old = card(lol);
        lol->show();
        clock->advance(400);
        lol->hide();
        clock->advance(100);
        QPointer<QWidget> fresh = card(lol);
        lol->show();
        clock->advance(400);
        QVERIFY(!old);
        QVERIFY(fresh);
        QVERIFY(lol->isVisible());
        QCOMPARE(Animation::opacityOf(lol), 1.0);

        // Added during a fade-out that runs to its end: kept for the next show.
        lol->hide();
        clock->advance(100);
        QPointer<QWidget> later = card(lol);
        clock->advance(400);
        QVERIFY(!fresh);
        QVERIFY(later);
        lol->show();
        clock->advance(400);
        QVERIFY(later->isVisible());
    }
};

QTEST_MAIN(TestOverlayWindows)
#include "tst_overlay_windows.moc"
