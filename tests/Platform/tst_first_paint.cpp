/*
 * Checks the first-paint gate. Work passed to whenPainted is held until the watched content paints
 * or kLongestWaitMs passes. After that the held work runs in the order it was queued, and work
 * queued later runs at once. Work whose context object was deleted before the gate opened never
 * runs. Work with no context runs.
 */
#include "Foundation/Scheduler.h"
#include "UI/FirstPaint.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

class TestFirstPaint : public QObject
{
    Q_OBJECT
private slots:
    // The gate is shared state, so each test starts with it closed.
    void init() { FirstPaint::resetForTesting(); }

    void waitingWorkRunsInOrderOnceTheWatchedContentHasPainted()
    {
        VirtualClock clock;
        QStringList log;
        auto *gone = new QObject;
        QObject kept;
        FirstPaint::whenPainted(&kept, [&] { log << "first"; });
        FirstPaint::whenPainted(gone, [&] { log << "dropped"; });
        FirstPaint::whenPainted(nullptr, [&] { log << "no context"; });
        // Deleting the context while the gate is closed drops its work.
        delete gone;

        QWidget window;
        window.resize(200, 100);
        auto *layout = new QVBoxLayout(&window);
        auto *content = new QWidget;
        auto *row = new QLabel(QStringLiteral("第1条新闻的标题"), content);
        layout->addWidget(content);
        FirstPaint::watch(content);
        // One ms short of the longest wait, so the fallback has not opened the gate.
        clock.advance(FirstPaint::kLongestWaitMs - 1);
        QVERIFY(log.isEmpty());
        QVERIFY(!FirstPaint::isOpen());

        // The watched content paints: the work runs on the next passes of the loop.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Forces a synchronous paint of a child of the watched content.
        row->repaint();
        QVERIFY(log.isEmpty()); // not inside the paint
        // Letting the loop run one more pass runs the held work.
        clock.advance(1);
        QVERIFY(FirstPaint::isOpen());
        QCOMPARE(log, (QStringList{"first", "no context"}));

        // Once open, work runs at once.
        FirstPaint::whenPainted(&kept, [&] { log << "later"; });
        QCOMPARE(log.last(), QStringLiteral("later"));
    }

    void workRunsAfterTheLongestWaitWhenNothingPaints()
    {
        VirtualClock clock;
        bool ran = false;
        FirstPaint::whenPainted(nullptr, [&] { ran = true; });
        clock.advance(FirstPaint::kLongestWaitMs - 1);
        QVERIFY(!ran);
        // At exactly kLongestWaitMs the gate opens without any paint.
        clock.advance(1);
        QVERIFY(ran);
        QVERIFY(FirstPaint::isOpen());
    }
};

QTEST_MAIN(TestFirstPaint)
#include "tst_first_paint.moc"
