/*
 * Exercises AlertView and ActionSheet overlays inside a Window: button indexes, taps, queueing,
 * deletion and layout. Alerts come up one at a time. Later ones wait in a queue that moves on only
 * after the alert on screen has faded out, while sheets show without waiting. Each test advances a
 * VirtualClock past kFadeMs or kSlideMs so close animations finish, then runs deferred deletes so
 * QPointer checks can see closed alerts gone. The window's overlay layer holds the alerts as
 * children and is visible only while something is up.
 */
#include "Foundation/Scheduler.h"
#include "UI/ActionSheet.h"
#include "UI/AlertView.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/ScrollView.h"
#include "UI/Window.h"

#include <QPointer>
#include <QTest>

namespace {
// Returns the first Button with exactly this title among all descendants of root, or null, so the
// real on-screen button can be clicked instead of calling tapButton.
Button *buttonTitled(QWidget *root, const QString &title)
{
    const QList<Button *> buttons = root->findChildren<Button *>();
    for (Button *button : buttons) {
        if (button->title() == title)
            return button;
    }
    return nullptr;
}

// Closed alerts and sheets are deleted only when posted deletes run, so this lets QPointer guards
// turn null.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class TestAlerts : public QObject
{
    Q_OBJECT
private slots:
    void alertIndexes_data()
    {
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QStringList>("titlesByIndex");
        // Index 0 is the cancel button, and the other titles follow in the order given.
        QTest::newRow("cancel and one") << "取消" << QStringList{"确定"} << QStringList{"取消", "确定"};
        QTest::newRow("cancel and two") << "大方犒赏" << QStringList{"残忍拒绝", "下次我请"}
                                        << QStringList{"大方犒赏", "残忍拒绝", "下次我请"};
        // A null cancel title means no cancel button, so the first other title takes index 0.
        QTest::newRow("no cancel") << QString() << QStringList{"确定"} << QStringList{"确定"};
    }

    void alertIndexes()
    {
        QFETCH(QString, cancel);
        QFETCH(QStringList, others);
        QFETCH(QStringList, titlesByIndex);
        VirtualClock clock;
        Window window;
        window.show();
        // A fresh alert is made for each index, so every button gets clicked once across the loop.
        for (int index = 0; index < titlesByIndex.size(); ++index) {
            int reported = -1;
            auto *alert = new AlertView(
                "提示", "message", [&](int i) { reported = i; }, cancel, others);
            // Guards the alert so the loop can check that it is deleted after its fade.
            QPointer<AlertView> guard = alert;
            alert->show();
            QCOMPARE(alert->buttonTitles(), titlesByIndex);
            // The cancel index is -1 when there is no cancel button.
            QCOMPARE(alert->cancelButtonIndex(), cancel.isNull() ? -1 : 0);
            // The on-screen button with that title reports the index.
            Button *button = buttonTitled(alert, titlesByIndex[index]);
            QVERIFY(button);
            QVERIFY(button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(reported, index);
            // The alert leaves visibleAlerts at the tap, before its fade has run.
            QVERIFY(AlertView::visibleAlerts().isEmpty());
            clock.advance(AlertView::kFadeMs + 50);
            flushDeletes();
            QVERIFY(!guard);
        }
        QVERIFY(!window.overlayLayer()->isVisible()); // nothing left to take taps
    }

    void tapHookReportsOnceAndCloses()
    {
        VirtualClock clock;
        Window window;
        window.show();
        QList<int> reported;
        auto *alert = new AlertView("提示", "有新消息", [&](int i) { reported << i; }, "不了", {"现在查看"});
        alert->show();
        QCOMPARE(AlertView::visibleAlerts(), QList<AlertView *>{alert});
        QVERIFY(window.overlayLayer()->isVisible());
        QCOMPARE(alert->title(), QString("提示"));
        QCOMPARE(alert->message(), QString("有新消息"));
        alert->tapButton(5); // no such button: nothing happens
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        alert->tapButton(1);
        alert->tapButton(0); // already closing
        QCOMPARE(reported, QList<int>{1});
        // After the fade the overlay has nothing left to show and is hidden.
        clock.advance(1000);
        QVERIFY(!window.overlayLayer()->isVisible());
    }

    // A message too long for the window scrolls; the box stays inside the window and its buttons
    // stay in reach, so the alert closes and the next one comes.
    void longMessageScrollsAndButtonsStayInReach_data()
    {
        QTest::addColumn<QSize>("windowSize");
        QTest::newRow("320x480") << QSize(320, 480);
        QTest::newRow("375x667") << QSize(375, 667);
    }
    void longMessageScrollsAndButtonsStayInReach()
    {
        QFETCH(QSize, windowSize);
        VirtualClock clock;
        Window window(windowSize);
        window.show();
        QString message;
        // Builds 2000 characters by cycling through 500 consecutive code points, far too tall for
        // either window size.
        for (int i = 0; i < 2000; ++i)
            message += QChar(0x4e00 + i % 500);
        int reported = -1;
        auto *alert = new AlertView("提示", message, [&](int i) { reported = i; }, "不了", {"现在查看"});
        alert->show();
        // Shown while the first is up, so it waits in the queue; an empty handler is accepted.
        auto *next = new AlertView("提示", "下一条", {}, "好");
        next->show();
        // The box is the parent of the scroll view named "texts", and it must lie wholly inside
        // the window.
        QWidget *box = alert->findChild<QWidget *>("texts")->parentWidget();
        const QRect boxInWindow(box->mapTo(&window, QPoint(0, 0)), box->size());
        QVERIFY2(window.rect().contains(boxInWindow), qPrintable(QString("%1,%2 %3x%4")
                                                                     .arg(boxInWindow.x())
                                                                     .arg(boxInWindow.y())
                                                                     .arg(boxInWindow.width())
                                                                     .arg(boxInWindow.height())));
        auto *texts = alert->findChild<ScrollView *>("texts");
        QVERIFY(texts->contentSize().height() > texts->height());
        // The scroll area keeps a usable height instead of being squeezed to nothing.
        QVERIFY(texts->height() > 100);
        Button *confirm = buttonTitled(alert, "现在查看");
        QVERIFY(confirm && confirm->isVisible());
        // The confirm button lies wholly inside the window, so a tap can reach it.
        QVERIFY(window.rect().contains(QRect(confirm->mapTo(&window, QPoint(0, 0)), confirm->size())));
        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(reported, 1);
        clock.advance(AlertView::kFadeMs + 50);
        // The queued alert comes up once the first has faded.
        QCOMPARE(AlertView::visibleAlerts(), QList<AlertView *>{next});
        next->tapButton(0);
        clock.advance(AlertView::kFadeMs + 50);
        flushDeletes();
    }

    // A short alert keeps its layout: no scrolling.
    void shortMessageDoesNotScroll()
    {
        VirtualClock clock;
        Window window;
        window.show();
        auto *alert = new AlertView("提示", "有新消息", {}, "不了", {"现在查看"});
        alert->show();
        auto *texts = alert->findChild<ScrollView *>("texts");
        // The content exactly fills the scroll view, and scrolling is switched off.
        QCOMPARE(texts->contentSize().height(), qreal(texts->height()));
        QVERIFY(!texts->isScrollEnabled());
        alert->tapButton(0);
        clock.advance(AlertView::kFadeMs + 50);
        flushDeletes();
    }

    void alertsComeOneAtATime()
    {
        VirtualClock clock;
        Window window;
        window.show();
        QStringList reported;
        // Each completion records which alert reported which index, so the final list shows both
        // order and indexes.
        auto *first = new AlertView("提示", "一", [&](int i) { reported << QStringLiteral("一:%1").arg(i); },
                                    "不了", {"现在查看"});
        auto *second = new AlertView(
            "提示", "二",
            [&](int i) {
                reported << QStringLiteral("二:%1").arg(i);
                // Shown from a completion while the third waits: it goes to the end of the line.
                auto *fourth = new AlertView(
                    "提示", "四", [&](int j) { reported << QStringLiteral("四:%1").arg(j); }, "好");
                fourth->show();
            },
            "取消", {"确定"});
        auto *third = new AlertView(
            "提示", "三", [&](int i) { reported << QStringLiteral("三:%1").arg(i); }, "好");
        first->show();
        second->show();
        third->show();
        QCOMPARE(AlertView::visibleAlerts(), QList<AlertView *>{first});
        // The queue keeps the order in which the alerts were shown.
        QCOMPARE(AlertView::queuedAlerts(), (QList<AlertView *>{second, third}));
        // A queued alert is neither shown nor visible until its turn comes.
        QVERIFY(second->isQueued() && !second->isShown() && !second->isVisible());
        QVERIFY(first->isShown() && !first->isQueued());
        QCOMPARE(window.overlayLayer()->findChildren<AlertView *>().size(), 3); // owned by the window
        clock.advance(AlertView::kFadeMs + 50);
        QVERIFY(!second->isVisible()); // still waiting while the first stays up

        // Sheets do not wait for alerts.
        auto *sheet = new ActionSheet(QString(), {}, "取消", QString(), {});
        sheet->show();
        QCOMPARE(ActionSheet::visibleSheets(), QList<ActionSheet *>{sheet});
        // The sheet is closed at once, so it does not sit over the alerts that follow.
        sheet->tapButton(0);

        QTest::mouseClick(buttonTitled(first, "现在查看"), Qt::LeftButton);
        QCOMPARE(reported, QStringList{"一:1"});
        // The next one comes once the first has faded out.
        QVERIFY(AlertView::visibleAlerts().isEmpty());
        QVERIFY(!second->isVisible());
        clock.advance(AlertView::kFadeMs + 50);
        QCOMPARE(AlertView::visibleAlerts(), QList<AlertView *>{second});
        QVERIFY(second->isVisible() && second->isShown());
        QCOMPARE(AlertView::queuedAlerts(), QList<AlertView *>{third});

        Button *cancel = buttonTitled(second, "取消");
        QVERIFY(cancel && cancel->isVisible());
        QTest::mouseClick(cancel, Qt::LeftButton);
        // The third alert still waits first, and the fourth, shown from the second's completion,
        // follows it.
        QCOMPARE(AlertView::queuedAlerts().size(), 2);
        QCOMPARE(AlertView::queuedAlerts().first(), third);
        clock.advance(AlertView::kFadeMs + 50);
        QCOMPARE(AlertView::visibleAlerts(), QList<AlertView *>{third});
        AlertView::visibleAlerts().last()->tapButton(0);
        clock.advance(AlertView::kFadeMs + 50);
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        QCOMPARE(AlertView::visibleAlerts().last()->message(), QString("四"));
        AlertView::visibleAlerts().last()->tapButton(0);
        clock.advance(AlertView::kFadeMs + 50);
        flushDeletes();

        // Completions run in queue order, and the fourth comes last because it joined the line
        // after the third.
        QCOMPARE(reported, (QStringList{"一:1", "二:0", "三:0", "四:0"}));
        QVERIFY(AlertView::visibleAlerts().isEmpty());
        QVERIFY(AlertView::queuedAlerts().isEmpty());
        QVERIFY(window.overlayLayer()->findChildren<AlertView *>().isEmpty());
        QVERIFY(!window.overlayLayer()->isVisible());
    }

    void deletedAlertsLeaveTheLine()
    {
        VirtualClock clock;
        QPointer<AlertView> left;
        {
            Window window;
            window.show();
            QStringList reported;
            // QPointers let the test tell which alerts have been deleted.
            QPointer<AlertView> first = new AlertView(
                "提示", "一", [&](int) { reported << "一"; }, "好");
            QPointer<AlertView> dropped = new AlertView(
                "提示", "二", [&](int) { reported << "二"; }, "好");
            QPointer<AlertView> third = new AlertView(
                "提示", "三", [&](int) { reported << "三"; }, "好");
            first->show();
            dropped->show();
            third->show();
            // Its owner deletes an alert still in line: it never comes up.
            delete dropped.data();
            QCOMPARE(AlertView::queuedAlerts(), QList<AlertView *>{third});
            // Deleting the one on screen, without a tap, lets the next one come.
            delete first.data();
            QVERIFY(AlertView::visibleAlerts().isEmpty());
            // Advancing the clock by zero lets the queue move on, and no completion runs for
            // alerts deleted without a tap.
            clock.advance(0);
            QCOMPARE(AlertView::visibleAlerts(), QList<AlertView *>{third.data()});
            QVERIFY(third->isVisible());
            QVERIFY(reported.isEmpty());

            // left is declared outside the block, so its QPointer can be checked after the window
            // is gone.
            left = new AlertView(
                "提示", "四", [](int) {}, "好");
            left->show();
            QVERIFY(left->isQueued());
        }
        // A window that goes away takes its waiting alerts with it.
        QVERIFY(!left);
        // The window's destruction also emptied the queue, so nothing waits for the next window.
        QVERIFY(AlertView::queuedAlerts().isEmpty());
        clock.advance(AlertView::kFadeMs + 50);
        QVERIFY(AlertView::visibleAlerts().isEmpty());

        // The line starts afresh in the next window.
        Window window;
        window.show();
        auto *next = new AlertView(
            "提示", "五", [](int) {}, "好");
        next->show();
        QCOMPARE(AlertView::visibleAlerts(), QList<AlertView *>{next});
        next->tapButton(0);
        clock.advance(AlertView::kFadeMs + 50);
    }

    void outsideTextIsPlain()
    {
        Window window;
        window.show();
        // The title, message and button contain markup and an ampersand, which must stay literal.
        auto *alert = new AlertView(
            "<b>标题</b>", "a & <i>b</i>", [](int) {}, "A&B");
        alert->show();
        const QList<Label *> labels = alert->findChildren<Label *>();
        // The alert holds exactly two Labels, and both show plain text.
        QCOMPARE(labels.size(), 2);
        for (Label *label : labels)
            QCOMPARE(label->textFormat(), Qt::PlainText);
        // The button keeps "A&B" unchanged as its title.
        QVERIFY(buttonTitled(alert, "A&B"));
        alert->tapButton(0);
    }

    void actionSheetIndexes_data()
    {
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("destructive");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QStringList>("titlesByIndex");
        QTest::addColumn<int>("cancelIndex");
        QTest::addColumn<int>("destructiveIndex");
        QTest::addColumn<int>("firstOther");
        // The index order is cancel, then destructive, then the others.
        QTest::newRow("cancel and others") << "取消" << QString() << QStringList{"拍照", "从相册选择"}
                                           << QStringList{"取消", "拍照", "从相册选择"} << 0 << -1 << 1;
        QTest::newRow("cancel, destructive, other")
            << "取消"
            << "删除" << QStringList{"保存"} << QStringList{"取消", "删除", "保存"} << 0 << 1 << 2;
        // With no cancel or destructive title, both indexes are -1 and the others start at 0.
        QTest::newRow("only others") << QString() << QString() << QStringList{"a", "b"}
                                     << QStringList{"a", "b"} << -1 << -1 << 0;
        // With no other titles, firstOtherButtonIndex is -1.
        QTest::newRow("only cancel") << "取消" << QString() << QStringList{} << QStringList{"取消"} << 0 << -1
                                     << -1;
    }

    void actionSheetIndexes()
    {
        QFETCH(QString, cancel);
        QFETCH(QString, destructive);
        QFETCH(QStringList, others);
        QFETCH(QStringList, titlesByIndex);
        QFETCH(int, cancelIndex);
        QFETCH(int, destructiveIndex);
        QFETCH(int, firstOther);
        VirtualClock clock;
        Window window;
        window.show();
        for (int index = 0; index < titlesByIndex.size(); ++index) {
            int reported = -1;
            auto *sheet = new ActionSheet(
                QString(), [&](int i) { reported = i; }, cancel, destructive, others);
            // The indexes are fixed at construction, before the sheet is shown.
            QCOMPARE(sheet->buttonTitles(), titlesByIndex);
            QCOMPARE(sheet->cancelButtonIndex(), cancelIndex);
            QCOMPARE(sheet->destructiveButtonIndex(), destructiveIndex);
            QCOMPARE(sheet->firstOtherButtonIndex(), firstOther);
            sheet->show();
            QCOMPARE(ActionSheet::visibleSheets(), QList<ActionSheet *>{sheet});
            // After the slide the panel sits flush with the window's bottom edge; QRect::bottom()
            // is top + height - 1, so the expected value is height - 1.
            clock.advance(ActionSheet::kSlideMs + 50);
            // Slid up to the bottom of the window.
            QCOMPARE(sheet->panel()->geometry().bottom(), window.height() - 1);
            Button *button = buttonTitled(sheet, titlesByIndex[index]);
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(reported, index);
            // The sheet leaves visibleSheets at the tap, before its slide-out has run.
            QVERIFY(ActionSheet::visibleSheets().isEmpty());
            clock.advance(ActionSheet::kSlideMs + 50);
            flushDeletes();
        }
        QVERIFY(!window.overlayLayer()->isVisible());
    }

    void cancelStandsAtTheBottom()
    {
        Window window;
        window.show();
        auto *sheet = new ActionSheet("title", [](int) {}, "取消", "删除", {"保存"});
        sheet->show();
        const int cancelY = buttonTitled(sheet, "取消")->y();
        // Screen order differs from index order: destructive at the top, then the others, with
        // cancel lowest even though its index is 0.
        QVERIFY(buttonTitled(sheet, "删除")->y() < buttonTitled(sheet, "保存")->y());
        QVERIFY(buttonTitled(sheet, "保存")->y() < cancelY);
        // tapButton(0) is the cancel button here, which closes the sheet.
        sheet->tapButton(0);
    }
};

QTEST_MAIN(TestAlerts)
#include "tst_ui_alerts.moc"
