#include "Foundation/Scheduler.h"
#include "UI/Animation.h"
#include "UI/Label.h"
#include "UI/ProgressHUD.h"

#include <QPointer>
#include <QTest>

namespace {
void flushDeletes()
{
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
        QVERIFY(ProgressHUD::hideHUDForView(&view, true));
        auto *message = ProgressHUD::showHUDAddedTo(&view, true);
        message->setMode(ProgressHUD::Text);
        message->setText("已收藏");
        QCOMPARE(ProgressHUD::HUDForView(&view), message);
        clock.advance(ProgressHUD::kFadeMs + 10);
        flushDeletes();
        QVERIFY(!spinner);
        QCOMPARE(view.findChildren<ProgressHUD *>(), QList<ProgressHUD *>{message});
        QCOMPARE(ProgressHUD::hideAllHUDsForView(&view, false), 1);
        QVERIFY(!ProgressHUD::hideHUDForView(&view, false));
    }

    void hudFollowsViewSizeAndBlocksTaps()
    {
        QWidget view;
        view.resize(320, 480);
        int taps = 0;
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
