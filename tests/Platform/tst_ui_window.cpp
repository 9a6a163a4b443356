#include "Foundation/Scheduler.h"
#include "UI/Window.h"

#include <QTest>

namespace {
// Counts the paints a widget gets.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

class TestWindow : public QObject
{
    Q_OBJECT
private slots:
    // The largest phone size that fits the screen; the smallest when none does.
    void sizeForTheScreen_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("chosen");
        QTest::newRow("netbook 1024x576") << QSize(1024, 576) << QSize(320, 568);
        QTest::newRow("800x600") << QSize(800, 600) << QSize(320, 568);
        QTest::newRow("1366x768 less panels") << QSize(1366, 720) << QSize(375, 667);
        QTest::newRow("1920x1080") << QSize(1920, 1040) << QSize(414, 736);
        QTest::newRow("tiny 640x480 less a panel") << QSize(640, 450) << QSize(320, 480);
        QTest::newRow("exactly 375x667") << QSize(375, 667) << QSize(375, 667);
    }
    void sizeForTheScreen()
    {
        QFETCH(QSize, available);
        QFETCH(QSize, chosen);
        QCOMPARE(Window::sizeForAvailableSpace(available), chosen);
        QCOMPARE(Window::sizeFromArguments({"newsclient"}, available), chosen);
    }

    void sizeFromTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QSize>("chosen");
        QTest::addColumn<bool>("refused");
        QTest::newRow("320x480") << QStringList{"--window-size", "320x480"} << QSize(320, 480) << false;
        QTest::newRow("414x736 on a small screen")
            << QStringList{"--window-size", "414x736"} << QSize(414, 736) << false;
        QTest::newRow("another size") << QStringList{"--window-size", "500x500"} << QSize(320, 568) << true;
        QTest::newRow("no value") << QStringList{"--window-size"} << QSize(320, 568) << true;
    }
    void sizeFromTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QSize, chosen);
        QFETCH(bool, refused);
        QString error;
        QCOMPARE(Window::sizeFromArguments(QStringList{"newsclient"} + arguments, QSize(800, 600), &error),
                 chosen);
        QCOMPARE(!error.isEmpty(), refused);
    }

    // The status bar's clock is drawn again when the minute changes.
    void statusBarClockFollowsTheMinute()
    {
        VirtualClock clock;
        Window window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget *statusBar = window.findChild<QWidget *>("statusBar");
        QVERIFY(statusBar);
        PaintCounter counter;
        statusBar->installEventFilter(&counter);
        QCoreApplication::processEvents();
        counter.paints = 0;
        const QTime start = Scheduler::now().time();
        const qint64 toNextMinute = 60'000 - (start.second() * 1000 + start.msec());
        clock.advance(toNextMinute - 1);
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 0);
        for (int minute = 1; minute <= 3; ++minute) {
            clock.advance(minute == 1 ? 1 : 60'000);
            QCoreApplication::processEvents();
            QCOMPARE(counter.paints, minute);
        }
    }
};

QTEST_MAIN(TestWindow)
#include "tst_ui_window.moc"
