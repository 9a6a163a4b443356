/*
 * Drives a Window in the widget test harness: each slot builds a window, gives it a root
 * ViewController or NavigationController, shows it, and checks how the window responds. The checks
 * cover four things: the Ctrl+Q shortcut, the phone size picked for the available screen space,
 * the status bar band drawn over the root view, and the window title. The title follows whichever
 * screen is on top and falls back to the application name. After presenting, dismissing, pushing
 * or popping, QTRY_COMPARE spins the event loop until the title matches.
 */
#include "PointerDrag.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/StatusBar.h"
#include "UI/TabBarItem.h"
#include "UI/ViewController.h"
#include "UI/Window.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

class TestWindow : public QObject
{
    Q_OBJECT
private slots:
    // The largest phone size that fits the screen; the smallest when none does.
    // Ctrl+Q closes every window, which ends the application, also while a field has the focus (it
    // types no "q").
    void controlQQuits()
    {
        // The window takes the ViewController as its root, and the field below is parented to that
        // root's view, so it sits inside the window.
        Window window;
        auto *screen = new ViewController;
        window.setRootViewController(screen);
        window.show();
        auto *field = new QLineEdit(screen->view());
        field->show();
        // setFocus only gives live keyboard focus inside the active window, so the window is
        // activated before the field is focused.
        QApplication::setActiveWindow(&window);
        field->setFocus();
        // A second top-level widget outside the Window, so the check also shows that the shortcut
        // closes windows other than the one that got the key.
        QWidget other;
        other.show();
        // Sends Ctrl+Q to the window through the test helper.
        PointerDrag(&window).key(Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!window.isVisible());
        QVERIFY(!other.isVisible());
        // An empty text shows that the shortcut consumed the key press instead of the field typing
        // a q.
        QCOMPARE(field->text(), QString());
    }

    // Each row pairs the available area with the expected size. 1366x720 gets 375x667, since 667
    // fits in 720 but 736 does not. 1024x576 gets 320x568, since 667 does not fit in 576. 640x450
    // gets 320x480, the smallest, even though 480 exceeds 450.
    void sizeForTheScreen_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("chosen");
        QTest::newRow("netbook 1024x576") << QSize(1024, 576) << QSize(320, 568);
        QTest::newRow("800x600") << QSize(800, 600) << QSize(320, 568);
        QTest::newRow("1366x768 less panels") << QSize(1366, 720) << QSize(375, 667);
        QTest::newRow("1920x1080") << QSize(1920, 1040) << QSize(414, 736);
        QTest::newRow("tiny 640x480 less a panel") << QSize(640, 450) << QSize(320, 480);
        // Boundary row: an area exactly equal to a phone size still counts as fitting.
        QTest::newRow("exactly 375x667") << QSize(375, 667) << QSize(375, 667);
    }
    void sizeForTheScreen()
    {
        QFETCH(QSize, available);
        QFETCH(QSize, chosen);
        // sizeForAvailableSpace is static, so no Window has to be built for this check.
        QCOMPARE(Window::sizeForAvailableSpace(available), chosen);
    }

    // The band keeps its 20 px and its place; it draws no clock and no battery, only the network
    // activity mark while requests run.
    void statusBarBandShowsOnlyTheActivityMark()
    {
        Window window;
        auto *root = new ViewController;
        window.setRootViewController(root);
        // A dark, auto-filled background under the band, so any light pixel in the band can only
        // come from what the status bar draws.
        root->view()->setAutoFillBackground(true);
        QPalette palette = root->view()->palette();
        palette.setColor(QPalette::Window, QColor(40, 32, 73));
        root->view()->setPalette(palette);
        // The style is static state shared by all windows, so it is put back to Default at the end
        // to keep later tests unaffected.
        StatusBar::setStyle(StatusBar::Light);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The band is found by its object name among the window's children.
        QWidget *statusBar = window.findChild<QWidget *>("statusBar");
        QVERIFY(statusBar);
        QCOMPARE(statusBar->geometry(), QRect(0, 0, window.width(), StatusBar::kHeight));
        // Counts pixels in the band whose gray level is above 128; each call grabs the window
        // afresh, so the count follows the indicator's current state.
        const auto lightPixels = [&window] {
            const QImage band = window.grab(QRect(0, 0, window.width(), StatusBar::kHeight)).toImage();
            int light = 0;
            for (int y = 0; y < band.height(); ++y) {
                for (int x = 0; x < band.width(); ++x)
                    light += qGray(band.pixel(x, y)) > 128 ? 1 : 0;
            }
            return light;
        };
        // Zero light pixels with the indicator off means nothing else, such as text or icons, is
        // drawn in the band.
        QCOMPARE(lightPixels(), 0);
        StatusBar::setNetworkActivityIndicatorVisible(true);
        QVERIFY(lightPixels() > 0);
        // The indicator is global too, so it is switched off again before the slot returns.
        StatusBar::setNetworkActivityIndicatorVisible(false);
        StatusBar::setStyle(StatusBar::Default);
    }

    // The title names the screen on top; the fixed-size window offers no maximize button.
    void titleFollowsTheScreenOnTop()
    {
        // The application name is the suffix of every title, and the whole title when the top
        // screen has none.
        QCoreApplication::setApplicationName(QStringLiteral("newsclient"));
        Window window;
        // The flags are checked before any root is set, so they belong to the window itself.
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
        auto *root = new ViewController;
        root->setTitle(QStringLiteral("资讯"));
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Format: the screen title, " - ", then the application name.
        QCOMPARE(window.windowTitle(), QStringLiteral("资讯 - newsclient"));
        // Renaming the visible root updates the title without an event loop turn, hence QCOMPARE
        // rather than QTRY_COMPARE.
        root->setTitle(QStringLiteral("图集"));
        QCOMPARE(window.windowTitle(), QStringLiteral("图集 - newsclient"));

        auto *presented = new ViewController;
        presented->setTitle(QStringLiteral("设置"));
        // finishTransition is called after each non-animated present or dismiss, before the title
        // is polled.
        root->presentViewController(presented, false);
        window.finishTransition();
        QTRY_COMPARE(window.windowTitle(), QStringLiteral("设置 - newsclient"));
        // Dismissing brings back the root's current title, not the one it had at the start.
        root->dismissViewControllerAnimated(false);
        window.finishTransition();
        QTRY_COMPARE(window.windowTitle(), QStringLiteral("图集 - newsclient"));

        // A screen with no title leaves only the application name, with no separator.
        auto *untitled = new ViewController;
        root->presentViewController(untitled, false);
        window.finishTransition();
        QTRY_COMPARE(window.windowTitle(), QStringLiteral("newsclient"));
    }

    // In a navigation stack under a tab title: the first screen shows the tab's title; a screen pushed
    // over it names itself (a title label in the bar counts) or leaves the application name alone.
    void pushedScreensNameThemselves()
    {
        QCoreApplication::setApplicationName(QStringLiteral("newsclient"));
        Window window;
        // The stack's first screen has no title of its own; the tab bar item's title is what the
        // window shows.
        auto *stack = new NavigationController(new ViewController);
        stack->tabBarItem()->setTitle(QStringLiteral("我的"));
        window.setRootViewController(stack);
        window.makeKeyAndVisible();
        QTRY_COMPARE(window.windowTitle(), QStringLiteral("我的 - newsclient"));
        auto *labelled = new ViewController;
        // A label set as the title view supplies the name even though the screen's own title stays
        // unset.
        labelled->navigationItem()->setTitleView(new QLabel(QStringLiteral("赛迅 +")));
        stack->pushViewController(labelled, false);
        QTRY_COMPARE(window.windowTitle(), QStringLiteral("赛迅 + - newsclient"));
        // A pushed screen with neither a title nor a title view falls back to the bare application
        // name instead of keeping the tab title.
        stack->pushViewController(new ViewController, false);
        QTRY_COMPARE(window.windowTitle(), QStringLiteral("newsclient"));
        // Popping to the root brings the tab title back.
        stack->popToRootViewControllerAnimated(false);
        QTRY_COMPARE(window.windowTitle(), QStringLiteral("我的 - newsclient"));
    }
};

// QTEST_MAIN builds a QApplication, which these widgets require.
QTEST_MAIN(TestWindow)
#include "tst_ui_window.moc"
