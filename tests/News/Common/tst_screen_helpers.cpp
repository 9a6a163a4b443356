/*
 * Tests the screen helpers against real widgets: progress and message HUDs, the empty, retry and
 * loading covers a screen lays over its view, navigation bar styling, and the frame accessors.
 * Time moves only through a VirtualClock, so a HUD's display time and fade are stepped in exact
 * milliseconds. A widget that is hidden and deleted stays alive until flushDeletes sends the
 * queued deferred deletes. The covers turn the table's scrolling off while any of them is shown,
 * and the tests check that it comes back only after the last one is hidden.
 */
#include "Common/AAAHUD.h"
#include "Common/UIView+Helper.h"
#include "Common/UIViewController+AAAHUD.h"
#include "Common/UIViewController+Additional.h"

#include "Foundation/Scheduler.h"
#include "UI/ActivityIndicator.h"
#include "UI/Button.h"
#include "UI/Font.h"
#include "UI/Label.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/ProgressHUD.h"
#include "UI/StatusBar.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"
#include "UI/ViewTag.h"

#include <QPointer>
#include <QTest>

namespace {
// No event loop runs in these tests, so widgets released with deleteLater stay alive and QPointer
// checks stay non-null until this is called.
void flushDeletes()
{
    // A null receiver sends the deferred deletes queued for every object, not just one widget.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Views under root carrying the tag.
QList<QWidget *> tagged(QWidget *root, int tag)
{
    // Uses findChildren, which searches recursively, so a tagged view nested inside a cover counts
    // too; the list is empty when nothing carries the tag.
    QList<QWidget *> result;
    const auto all = root->findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (ViewTag::get(w) == tag)
            result << w;
    }
    return result;
}

// A table screen as the list screens build it: the screen's view is the table.
class TableScreen : public ViewController
{
public:
    // Counts retry actions so a test can check that one tap ran the action exactly once.
    int reloads = 0;
    void reload()
    {
        ++reloads;
        ScreenCover::hideEmptyView(this); // the retried request starts by taking the retry view away
    }

protected:
    // The view is created as a table sized 375 by 603, and the geometry checks below rely on that
    // size.
    QWidget *loadView() override
    {
        auto *table = new TableView;
        table->resize(375, 603);
        return table;
    }
};

TableView *tableOf(TableScreen &screen)
{
    // The static_cast holds only because loadView above returns a TableView.
    return static_cast<TableView *>(screen.view());
}
} // namespace

class TestScreenHelpers : public QObject
{
    Q_OBJECT
private slots:
    // A message HUD takes the spinner's place at once: the spinner starts fading, and the message
    // hides on its own after its 1.0 s duration.
    void messageReplacesSpinnerAndHidesAfterItsDuration()
    {
        VirtualClock clock;
        ViewController screen;
        screen.view()->resize(375, 603);
        screen.view()->show();

        QPointer<ProgressHUD> spinner = Feedback::showProgressHUD(&screen);
        QCOMPARE(spinner->mode(), ProgressHUD::Indeterminate);
        QPointer<ProgressHUD> message = Feedback::showMessageHUD(&screen, QStringLiteral("加载失败"), 1.0);
        QCOMPARE(message->mode(), ProgressHUD::Text);
        QCOMPARE(message->text(), QStringLiteral("加载失败"));
        QCOMPARE(ProgressHUD::HUDsForView(screen.view()), QList<ProgressHUD *>{message.data()});

        // One millisecond past the fade, plus the deferred delete, is enough to remove the
        // spinner.
        clock.advance(ProgressHUD::kFadeMs + 1);
        flushDeletes();
        QVERIFY(!spinner);
        QCOMPARE(screen.view()->findChildren<ProgressHUD *>(), QList<ProgressHUD *>{message.data()});

        // The clock is at kFadeMs + 1, so this brings it to 999 ms, one short of the message's
        // 1000 ms duration, and the message must not be hiding yet.
        clock.advance(1000 - ProgressHUD::kFadeMs - 2);
        QVERIFY(message && !message->isHiding());
        // One more millisecond starts the hide at 1000 ms, and kFadeMs + 1 after that ends the
        // fade.
        clock.advance(1 + ProgressHUD::kFadeMs + 1);
        flushDeletes();
        QVERIFY(!message);
        QVERIFY(screen.view()->findChildren<ProgressHUD *>().isEmpty());
        // With no HUD left, hiding reports false.
        QVERIFY(!Feedback::hideHUD(&screen));
    }

    // Without a duration the message uses kDefaultDuration: it is still shown 1 ms before that
    // time and starts hiding exactly at it.
    void messageWithoutDurationStaysUntilHidden()
    {
        VirtualClock clock;
        QWidget view;
        view.resize(320, 480);
        QPointer<ProgressHUD> hud = AAAHUD::showMessageHUD(QStringLiteral("<b>已收藏</b>"), &view);
        clock.advance(qint64(AAAHUD::kDefaultDuration * 1000) - 1);
        QVERIFY(hud && !hud->isHiding());
        QCOMPARE(hud->text(), QStringLiteral("<b>已收藏</b>"));
        auto *label = hud->findChild<QLabel *>();
        // Markup in the message is shown literally, because the label uses plain text.
        QCOMPARE(label->textFormat(), Qt::PlainText);

        clock.advance(1);
        QVERIFY(hud->isHiding());

        AAAHUD::showProgressHUDToView(&view);
        AAAHUD::showProgressHUDToView(&view, 5);
        // The first call hides both progress HUDs and reports true; the second finds nothing left
        // to hide and reports false.
        QVERIFY(AAAHUD::hideAllHUDsForView(&view));
        QVERIFY(!AAAHUD::hideAllHUDsForView(&view));
        clock.advance(ProgressHUD::kFadeMs + 1);
        flushDeletes();
        QVERIFY(view.findChildren<ProgressHUD *>().isEmpty()); // hidden HUDs do not pile up
        // A null view gives a null HUD instead of a shown one.
        QVERIFY(!AAAHUD::showMessageHUD(QStringLiteral("x"), nullptr));
    }

    // Showing a second message reuses the single tagged cover and replaces its text instead of
    // stacking a second label.
    void emptyViewTwiceLeavesOneLabel()
    {
        ViewController screen;
        screen.view()->resize(375, 603);
        ScreenCover::showEmptyViewWithMessage(&screen, QStringLiteral("暂无数据"));
        ScreenCover::showEmptyViewWithMessage(&screen, QStringLiteral("<i>没有结果</i>"));
        const auto covers = tagged(screen.view(), ScreenCover::kEmptyViewTag);
        QCOMPARE(covers.size(), 1);
        auto *label = qobject_cast<Label *>(covers.first());
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("<i>没有结果</i>"));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(label->geometry(), QRect(0, 0, 375, 603));
        QCOMPARE(Subview::labelViewWithTag(screen.view(), ScreenCover::kEmptyViewTag), label);
    }

    // A retry view replaces an earlier empty label under the same tag; it is a container whose
    // button fills it, and scrolling is turned off.
    void retryViewReplacesEmptyView()
    {
        TableScreen screen;
        ScreenCover::showEmptyViewWithMessage(&screen, QStringLiteral("暂无数据"));
        ScreenCover::showEmptyWithAction(&screen, &TableScreen::reload);
        const auto covers = tagged(screen.view(), ScreenCover::kEmptyViewTag);
        QCOMPARE(covers.size(), 1);
        QVERIFY(!qobject_cast<Label *>(covers.first()));
        auto *button = covers.first()->findChild<Button *>();
        QVERIFY(button);
        QCOMPARE(button->title(), QStringLiteral("加载失败，点击重试"));
        QCOMPARE(button->titleColor(), QColor(40, 32, 73));
        QCOMPARE(button->geometry(), covers.first()->rect());
        QCOMPARE(covers.first()->geometry(), QRect(0, 0, 375, 603));
        QVERIFY(!tableOf(screen)->isScrollEnabled());
    }

    // On a table with a header view, the empty label starts below the header: y 100 and height 603
    // - 100 = 503.
    void emptyMessageLiesBelowTableHeader()
    {
        TableScreen screen;
        TableView *table = tableOf(screen);
        auto *header = new QWidget;
        header->resize(375, 100);
        table->setTableHeaderView(header);
        ScreenCover::showEmptyViewWithMessage(&screen, QStringLiteral("暂无评论"));
        QWidget *label = Subview::viewWithTag(table, ScreenCover::kEmptyViewTag);
        QVERIFY(label);
        QCOMPARE(label->geometry(), QRect(0, 100, 375, 503));
        QVERIFY(!table->isScrollEnabled());

        // The label stays below the header when code moves the content (a refreshing list's inset).
        table->setContentOffset(QPointF(0, -60));
        // The label is placed in content coordinates: an offset of -60 moves it from 100 to 100 +
        // 60 = 160.
        QCOMPARE(label->geometry(), QRect(0, 160, 375, 503));
        // Rows placed later stay beneath it.
        QCOMPARE(label->parentWidget(), table);
        // Being later in the child order than the content view draws the label above the rows.
        QVERIFY(table->children().indexOf(label) > table->children().indexOf(table->contentView()));

        ScreenCover::hideEmptyView(&screen);
        QVERIFY(table->isScrollEnabled());
        QVERIFY(!Subview::viewWithTag(table, ScreenCover::kEmptyViewTag));
    }

    void hidesOnBareScreenChangeNothing_data()
    {
        QTest::addColumn<bool>("scrollEnabled");
        QTest::newRow("scrolling on") << true;
        QTest::newRow("scrolling off") << false;
    }
    // Hiding when no cover is shown must leave the table's scrolling flag exactly as it was, on or
    // off.
    void hidesOnBareScreenChangeNothing()
    {
        QFETCH(bool, scrollEnabled);
        TableScreen screen;
        tableOf(screen)->setScrollEnabled(scrollEnabled);
        ScreenCover::hideEmptyView(&screen);
        ScreenCover::hideLoadingIndicator(&screen);
        QCOMPARE(tableOf(screen)->isScrollEnabled(), scrollEnabled);
    }

    // Each show adds its own overlay, so two shows need two hides, and scrolling returns only
    // after the last one.
    void loadingOverlaysNeedOneHideEach()
    {
        TableScreen screen;
        TableView *table = tableOf(screen);
        ScreenCover::showLoadingIndicator(&screen);
        ScreenCover::showLoadingIndicator(&screen);
        QCOMPARE(tagged(table, ScreenCover::kLoadingViewTag).size(), 2);

        QWidget *overlay = tagged(table, ScreenCover::kLoadingViewTag).first();
        QCOMPARE(overlay->geometry(), QRect(0, 0, 375, 603));
        auto *spinner = overlay->findChild<ActivityIndicator *>();
        QCOMPARE(spinner->style(), ActivityIndicator::Gray);
        QVERIFY(spinner->isAnimating());
        QCOMPARE(spinner->geometry().center().x(), 187);
        // The spinner sits 80 pt above the vertical middle: qRound(301.5) = 302, minus 80 gives
        // 222.
        QCOMPARE(spinner->y(), qRound(603 / 2.0) - 80);

        ScreenCover::hideLoadingIndicator(&screen);
        QCOMPARE(tagged(table, ScreenCover::kLoadingViewTag).size(), 1);
        QVERIFY(!table->isScrollEnabled()); // one overlay still covers the list
        ScreenCover::hideLoadingIndicator(&screen);
        QVERIFY(tagged(table, ScreenCover::kLoadingViewTag).isEmpty());
        QVERIFY(table->isScrollEnabled());
    }

    void scrollingReturnsOnlyWhenNothingCovers_data()
    {
        QTest::addColumn<bool>("overlayFirst");
        QTest::newRow("overlay hidden first") << true;
        QTest::newRow("empty view hidden first") << false;
    }
    // With a loading overlay and an empty view both shown, scrolling stays off after either one is
    // hidden, and returns only when the other goes too.
    void scrollingReturnsOnlyWhenNothingCovers()
    {
        QFETCH(bool, overlayFirst);
        TableScreen screen;
        ScreenCover::showLoadingIndicator(&screen);
        ScreenCover::showEmptyViewWithMessage(&screen, QStringLiteral("暂无数据"));
        if (overlayFirst)
            ScreenCover::hideLoadingIndicator(&screen);
        else
            ScreenCover::hideEmptyView(&screen);
        QVERIFY(!tableOf(screen)->isScrollEnabled());
        if (overlayFirst)
            ScreenCover::hideEmptyView(&screen);
        else
            ScreenCover::hideLoadingIndicator(&screen);
        QVERIFY(tableOf(screen)->isScrollEnabled());
    }

    void retryTapRunsActionOncePerTap()
    {
        ViewController screen;
        screen.view()->resize(375, 603);
        screen.view()->show();
        int taps = 0;
        ScreenCover::showEmptyWithAction(
            &screen, [&taps] { ++taps; }, QStringLiteral("R&D 重试"));
        Button *button =
            Subview::viewWithTag(screen.view(), ScreenCover::kEmptyViewTag)->findChild<Button *>();
        // The ampersand stays in the title and is not taken as a shortcut marker.
        QCOMPARE(button->title(), QStringLiteral("R&D 重试")); // drawn as is
        // The click position is relative to the button, which fills the whole cover, so this point
        // lies inside it.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(20, 500));
        QCOMPARE(taps, 1);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(taps, 2);
        // Tapping runs the action but does not remove the retry view.
        QVERIFY(Subview::viewWithTag(screen.view(), ScreenCover::kEmptyViewTag)); // stays until hidden
    }

    // The action hides the retry view while the view's own click is being handled; the view is
    // removed from the tag lookup at once and deleted only after the flush.
    void retryActionMayHideTheRetryView()
    {
        TableScreen screen;
        screen.view()->show();
        ScreenCover::showEmptyWithAction(&screen, &TableScreen::reload, QStringLiteral("网络不给力"));
        QPointer<QWidget> retry = Subview::viewWithTag(screen.view(), ScreenCover::kEmptyViewTag);
        QTest::mouseClick(retry->findChild<Button *>(), Qt::LeftButton);
        QCOMPARE(screen.reloads, 1);
        QVERIFY(!Subview::viewWithTag(screen.view(), ScreenCover::kEmptyViewTag));
        QVERIFY(tableOf(screen)->isScrollEnabled());
        flushDeletes();
        QVERIFY(!retry);
    }

    void navigationBarStyles_data()
    {
        QTest::addColumn<bool>("light");
        QTest::addColumn<QColor>("bar");
        QTest::addColumn<QColor>("tint");
        QTest::addColumn<int>("status");
        QTest::newRow("light") << true << QColor(246, 246, 246) << QColor(40, 32, 73)
                               << int(StatusBar::Default);
        QTest::newRow("dark") << false << QColor(40, 32, 73) << QColor(Qt::white) << int(StatusBar::Light);
    }
    void navigationBarStyles()
    {
        QFETCH(bool, light);
        QFETCH(QColor, bar);
        QFETCH(QColor, tint);
        QFETCH(int, status);
        auto *root = new ViewController;
        NavigationController navigation(root);
        // The status bar is first set to the opposite of the style expected, so the later check
        // proves the helper changed it.
        StatusBar::setStyle(light ? StatusBar::Light : StatusBar::Default);
        light ? BarStyle::makeNavigationBarLight(root) : BarStyle::makeNavigationBarDark(root);
        NavigationBar *navigationBar = navigation.navigationBar();
        QCOMPARE(navigationBar->barTintColor(), bar);
        QCOMPARE(navigationBar->tintColor(), tint);
        QCOMPARE(navigationBar->titleColor(), tint);
        QCOMPARE(navigationBar->titleFont().pixelSize(), 20);
        QVERIFY(navigationBar->titleFont().bold());
        QCOMPARE(int(StatusBar::style()), status);

        // Without a navigation stack only the status bar changes.
        ViewController lone;
        // The lone controller has no navigation stack, so only the status bar style changes, and
        // the earlier bar keeps its colour.
        light ? BarStyle::makeNavigationBarDark(&lone) : BarStyle::makeNavigationBarLight(&lone);
        QCOMPARE(int(StatusBar::style()), light ? int(StatusBar::Light) : int(StatusBar::Default));
        QCOMPARE(navigationBar->barTintColor(), bar);
    }

    // For a child of a scroll view, the Frame accessors read and write the content frame, not the
    // widget geometry.
    void frameAccessorsUseContentFrames()
    {
        TableScreen screen;
        TableView *table = tableOf(screen);
        auto *child = new QWidget;
        table->addSubview(child, QRectF(10, 300, 50, 20));
        table->setContentSize(QSizeF(375, 2000));
        table->setContentOffset(QPointF(0, 200));
        QCOMPARE(Frame::y(child), 300.0);
        QCOMPARE(Frame::bottom(child), 320.0);
        Frame::setY(child, 400);
        QCOMPARE(table->contentFrame(child), QRectF(10, 400, 50, 20));
        // The widget geometry is the content frame minus the offset: 400 - 200 = 200.
        QCOMPARE(child->geometry(), QRect(10, 200, 50, 20));

        QWidget plain;
        plain.setGeometry(5, 6, 70, 80);
        // On a plain widget the accessors act on the geometry directly, so the right edge is 1 +
        // 100 = 101.
        Frame::setWidth(&plain, 100);
        Frame::setX(&plain, 1);
        QCOMPARE(plain.geometry(), QRect(1, 6, 100, 80));
        QCOMPARE(Frame::right(&plain), 101.0);
        ViewTag::set(&plain, 7);
        // A lookup by tag gives null when the tagged view is not a button.
        QVERIFY(!Subview::buttonWithTag(&plain, 7)); // another class
    }
};

QTEST_MAIN(TestScreenHelpers)
#include "tst_screen_helpers.moc"
