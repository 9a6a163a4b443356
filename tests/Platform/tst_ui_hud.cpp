/*
 * Checks ProgressHUD, an overlay that covers its view and shows a box with a spinner or text, with
 * time driven by a VirtualClock. The tests follow a HUD as it fades in, waits, fades out and
 * deletes itself. They check that lookups by view skip HUDs that are already hiding and that long
 * text is cut to kMaxTextLines lines inside a box that stays within the view. They also check that
 * the overlay follows its view's size and keeps taps from the widgets beneath it.
 */
#include "Foundation/Scheduler.h"
#include "UI/Animation.h"
#include "UI/Label.h"
#include "UI/ProgressHUD.h"

#include <QPointer>
#include <QTest>

namespace {
void flushDeletes()
{
    // HUDs go away through deferred deletion, so these posted events must be delivered before a
    // QPointer to one turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class TestHUD : public QObject
{
    Q_OBJECT
private slots:
    void textHudHidesAfterDelayAndRemovesItself()
    {
        VirtualClock clock;
        QWidget view;
        view.resize(375, 603);
        view.show();
        QPointer<ProgressHUD> hud = ProgressHUD::showHUDAddedTo(&view, true);
        hud->setMode(ProgressHUD::Text);
        hud->setText("数据错误");
        // The HUD fades in over kFadeMs and is then fully opaque. It starts hiding 1000 ms after
        // this call: at 999 ms it is not hiding, and at 1000 ms it is.
        hud->hide(true, 1000);
        QCOMPARE(ProgressHUD::HUDsForView(&view), QList<ProgressHUD *>{hud.data()});
        QCOMPARE(hud->geometry(), view.rect());
        QVERIFY(view.rect().contains(hud->boxRect()));
        clock.advance(ProgressHUD::kFadeMs);
        QCOMPARE(Animation::opacityOf(hud), 1.0);

        clock.advance(1000 - ProgressHUD::kFadeMs - 1);
        QVERIFY(hud && !hud->isHiding());
        clock.advance(1);
        QVERIFY(hud->isHiding());
        // A hiding HUD drops out of HUDsForView at once, but it stays visible through its kFadeMs
        // fade-out and is deleted afterwards.
        QVERIFY(ProgressHUD::HUDsForView(&view).isEmpty()); // no longer found once it hides
        QVERIFY(hud->isVisible());                          // still fading
        clock.advance(ProgressHUD::kFadeMs / 2);
        QVERIFY(Animation::opacityOf(hud) < 1.0 && Animation::opacityOf(hud) > 0.0);
        clock.advance(ProgressHUD::kFadeMs);
        QVERIFY(!hud || !hud->isVisible());
        flushDeletes();
        QVERIFY(!hud);
        QVERIFY(view.findChildren<ProgressHUD *>().isEmpty());
    }

    void messageReplacesSpinner()
    {
        VirtualClock clock;
        QWidget view;
        view.resize(375, 603);
        view.show();
        QPointer<ProgressHUD> spinner = ProgressHUD::showHUDAddedTo(&view, true);
        QCOMPARE(spinner->mode(), ProgressHUD::Indeterminate);
        // Hiding the spinner returns true. While the spinner fades, HUDForView already finds the
        // new message HUD, and after kFadeMs plus 10 ms the spinner is gone.
        QVERIFY(ProgressHUD::hideHUDForView(&view, true));
        auto *message = ProgressHUD::showHUDAddedTo(&view, true);
        message->setMode(ProgressHUD::Text);
        message->setText("已收藏");
        QCOMPARE(ProgressHUD::HUDForView(&view), message);
        clock.advance(ProgressHUD::kFadeMs + 10);
        flushDeletes();
        QVERIFY(!spinner);
        QCOMPARE(view.findChildren<ProgressHUD *>(), QList<ProgressHUD *>{message});
        // hideAllHUDsForView returns how many HUDs it hid, here the one message. With none left,
        // hideHUDForView returns false.
        QCOMPARE(ProgressHUD::hideAllHUDsForView(&view, false), 1);
        QVERIFY(!ProgressHUD::hideHUDForView(&view, false));
    }

    // A message shows a few lines at most, the last cut off with "…" when the message goes on; the box
    // keeps to the middle of the view, however long the message.
    void longMessagesShowAFewLines_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short") << QStringLiteral("数据错误") << false;
        QTest::newRow("two lines") << QStringLiteral("加载失败，请检查网络连接后重试。").repeated(2) << false;
        // 7 characters repeated 286 times give 2,002 characters, and 8 repeated 25,000 times give
        // 200,000.
        QTest::newRow("2,000 characters") << QStringLiteral("很长的提示信息").repeated(286) << true;
        QTest::newRow("200,000 characters") << QStringLiteral("很长的提示信息，").repeated(25000) << true;
        // Five newline-separated lines exceed the line limit, so this row is cut as well.
        QTest::newRow("line breaks") << QStringLiteral("第一行\n第二行\n第三行\n第四行\n第五行") << true;
    }
    void longMessagesShowAFewLines()
    {
        QFETCH(QString, message);
        QFETCH(bool, cut);
        QWidget view;
        view.resize(320, 480);
        view.show();
        auto *hud = ProgressHUD::showHUDAddedTo(&view, false);
        hud->setMode(ProgressHUD::Text);
        hud->setText(message);
        auto *label = hud->findChild<Label *>();
        QVERIFY(label && label->isVisible());
        const QStringList lines = label->displayedLines();
        QVERIFY(!lines.isEmpty() && lines.size() <= ProgressHUD::kMaxTextLines);
        // U+2026 is the ellipsis. Text that is not cut must come back whole when the displayed
        // lines are joined.
        QCOMPARE(lines.last().endsWith(QChar(0x2026)), cut);
        if (!cut)
            QCOMPARE(lines.join(QString()), message);
        const QRect box = hud->boxRect();
        QVERIFY(box.contains(label->geometry()));
        QVERIFY(view.rect().contains(box));
        // The box may be at most the line limit times the line spacing, plus 40 px, in height.
        QVERIFY(box.height() <= ProgressHUD::kMaxTextLines * label->fontMetrics().lineSpacing() + 40);
        // A tap beside the box still lands on the HUD, which covers its view while shown.
        QCOMPARE(view.childAt(5, 5), hud);
        hud->hide(false);
    }

    void hudFollowsViewSizeAndBlocksTaps()
    {
        QWidget view;
        view.resize(320, 480);
        int taps = 0;
        // Counts the presses that reach it, to show whether the HUD lets taps through.
        struct Tappable : QWidget
        {
            int *taps;
            explicit Tappable(QWidget *p, int *t) : QWidget(p), taps(t) {}
            void mousePressEvent(QMouseEvent *) override { ++*taps; }
        };
        auto *beneath = new Tappable(&view, &taps);
        beneath->setGeometry(view.rect());
        view.show();
        auto *hud = ProgressHUD::showHUDAddedTo(&view, false);
        // The view is resized after the HUD is shown, and the HUD must take the new rect.
        view.resize(414, 736);
        QCOMPARE(hud->geometry(), QRect(0, 0, 414, 736));
        QCOMPARE(view.childAt(10, 10), hud);
        QTest::mouseClick(hud, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(taps, 0);
        hud->hide(false);
        QVERIFY(!hud->isVisible());
    }
};

QTEST_MAIN(TestHUD)
#include "tst_ui_hud.moc"
