/*
 * Drives small shared widgets with simulated mouse and key input and checks what they report, draw
 * or animate. Taps are checked through handler calls and captured log lines, drags through a
 * PointerDrag on a parent, and drawing through pixels sampled from off-screen grabs. Alert fades,
 * sheet slides and the button bounce run under a VirtualClock that the tests advance by hand, and
 * deferred deletions are then flushed so dismissed popups are destroyed before the test ends. The
 * anonymous-namespace helpers let two view types share one tap check and give the cell test a
 * one-row table.
 */
#include "Common/AvatarImageView.h"
#include "Common/ButtonTableViewCell.h"
#include "Common/InputTableViewCell.h"
#include "Common/JVPlaceholderTextView.h"
#include "Common/JVTapableImageView.h"
#include "Common/JVTapableLabel.h"
#include "Common/UIActionSheet+Block.h"
#include "Common/UIAlertView+BlockExtensions.h"
#include "Common/UIButton+TouchAnimation.h"
#include "Common/UILabel+StringFrame.h"

#include "Foundation/DebugLog.h"
#include "Foundation/Scheduler.h"
#include "LogCapture.h"
#include "PointerDrag.h"
#include "UI/ActivityIndicator.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/TableView.h"
#include "UI/TableViewDataSource.h"
#include "UI/TableViewDelegate.h"
#include "UI/TextField.h"
#include "UI/Window.h"

#include <QGraphicsEffect>
#include <QPalette>
#include <QPointer>
#include <QTest>

namespace {
// This runs pending deleteLater requests at once, without an event loop, so popups dismissed in a
// test are actually destroyed before it returns.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One row holding a given cell; counts selections.
struct OneRowTable : TableViewDataSource, TableViewDelegate
{
    // The only cell the table is given for its single row. It must be set before reloadData.
    TableViewCell *cell = nullptr;
    // The count of delegate selections, used to show that clicks during loading never reach the
    // table.
    int selections = 0;
    int numberOfRowsInSection(TableView *, int) override { return 1; }
    TableViewCell *cellForRowAtIndexPath(TableView *, const IndexPath &) override { return cell; }
    void didSelectRowAtIndexPath(TableView *, const IndexPath &) override { ++selections; }
};

// With no handler, a click writes exactly one log line naming the unbound handler. After a handler
// is set, every click passes the view itself. A press at (10,10) released at x 150, outside the
// 100-wide view, calls nothing, and handled or dropped taps add no further log lines.
template <class View> void checkTapReport()
{
    LogCapture log;
    View view;
    view.resize(100, 40);
    view.show();
    QTest::mouseClick(&view, Qt::LeftButton);
    QCOMPARE(log.lines.size(), 1);
    QVERIFY(log.lines.first().contains(QStringLiteral("未绑定方法")));
    QVERIFY(log.lines.first().contains(QStringLiteral("tapRecognizerHandler")));

    QList<View *> tapped;
    view.setTapHandler([&tapped](View *v) { tapped << v; });
    QTest::mouseClick(&view, Qt::LeftButton);
    QTest::mouseClick(&view, Qt::LeftButton);
    QCOMPARE(tapped, (QList<View *>{&view, &view}));
    // A press that leaves the view before the release is no tap.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(150, 10));
    QCOMPARE(tapped.size(), 2);
    QCOMPARE(log.lines.size(), 1);
}

// Renders the widget and its children off screen and reads one pixel of the result.
QColor pixel(QWidget &widget, int x, int y)
{
    return widget.grab().toImage().pixelColor(x, y);
}
} // namespace

class TestSmallViews : public QObject
{
    Q_OBJECT
private slots:
    void tappableLabelReportsTaps() { checkTapReport<JVTapableLabel>(); }
    void tappableImageViewReportsTaps() { checkTapReport<JVTapableImageView>(); }

    // A tap is a press and a release with the pointer kept within a few points; a drag or a flick across
    // a tappable picture or an avatar runs no tap, wherever it ends, while a click still does.
    void dragIsNoTap_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QList<QPoint>>("moves"); // from the press at the view's centre; the last one
                                                  // is the release
        QTest::addColumn<int>("taps");
        // Every case is added once for each view type, with the type's name at the start of the
        // row name.
        for (const QString view : {"picture", "avatar"}) {
            const QByteArray name = view.toUtf8();
            QTest::addRow("%s: click", name.data()) << view << QList<QPoint>{{0, 0}} << 1;
            QTest::addRow("%s: a wobble within the slop", name.data())
                << view << QList<QPoint>{{3, 2}, {5, -3}, {4, 1}} << 1;
            QTest::addRow("%s: a slow drag across", name.data())
                << view << QList<QPoint>{{10, 0}, {20, 1}, {30, 2}, {40, 2}} << 0;
            QTest::addRow("%s: a flick to the right", name.data())
                << view << QList<QPoint>{{25, 0}, {45, 2}} << 0;
            // The pointer returns to the start before the release and still counts as no tap,
            // because it left the slop while moving.
            QTest::addRow("%s: out and back", name.data())
                << view << QList<QPoint>{{12, 12}, {25, 20}, {6, 6}, {0, 0}} << 0;
        }
    }
    void dragIsNoTap()
    {
        QFETCH(QString, view);
        QFETCH(QList<QPoint>, moves);
        QFETCH(int, taps);
        QWidget top;
        top.resize(300, 300);
        int tapped = 0;
        QWidget *target = nullptr;
        if (view == "picture") {
            auto *picture = new JVTapableImageView(&top);
            picture->setTapHandler([&tapped](JVTapableImageView *) { ++tapped; });
            target = picture;
        } else {
            auto *avatar = new AvatarImageView(&top);
            avatar->setTapHandler([&tapped](AvatarImageView *) { ++tapped; });
            target = avatar;
        }
        // At (100,100) with size 100, the view's centre is exactly the press point (150,150) used
        // below.
        target->setGeometry(100, 100, 100, 100);
        top.show();
        const QPoint start(150, 150);
        PointerDrag pointer(&top, start, 16);
        // Confirms that the press lands on the target and not on the top widget.
        QCOMPARE(pointer.widget(), target);
        // Every move except the last is sent as a move, and the last offset becomes the release
        // point.
        for (qsizetype i = 0; i + 1 < moves.size(); ++i)
            pointer.moveTo(start + moves.at(i));
        pointer.releaseAt(start + moves.last());
        QCOMPARE(tapped, taps);
    }

    // Each setTapHandler call replaces the previous handler, so one click runs only the newest
    // one, exactly once, and passes the avatar itself.
    void avatarRunsLatestHandlerOnce()
    {
        AvatarImageView avatar;
        avatar.resize(60, 60);
        avatar.show();
        QTest::mouseClick(&avatar, Qt::LeftButton); // no handler yet: nothing
        int first = 0, second = 0, third = 0;
        avatar.setTapHandler([&first](AvatarImageView *) { ++first; });
        avatar.setTapHandler([&second](AvatarImageView *) { ++second; });
        AvatarImageView *seen = nullptr;
        avatar.setTapHandler([&third, &seen](AvatarImageView *v) {
            ++third;
            seen = v;
        });
        QTest::mouseClick(&avatar, Qt::LeftButton);
        QCOMPARE(first, 0);
        QCOMPARE(second, 0);
        QCOMPARE(third, 1);
        QCOMPARE(seen, &avatar);
    }

    // The blue backdrop shows through wherever the avatar draws nothing. The red image proves what
    // is filled, and a pale grey pixel marks the ring.
    void avatarIsRoundWithBorder()
    {
        QWidget backdrop;
        backdrop.setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, Qt::blue);
        backdrop.setPalette(palette);
        backdrop.resize(100, 100);
        auto *avatar = new AvatarImageView(&backdrop);
        QImage red(40, 20, QImage::Format_RGB32); // wider than tall: aspect fill covers the circle
        red.fill(Qt::red);
        avatar->setImage(red);
        QCOMPARE(avatar->contentMode(), ImageView::ScaleAspectFill);
        // An 80 by 80 box at (10,10) puts the circle's centre at (50,50) and its top edge at y 10,
        // so (12,12) lies in a corner outside it and (50,11) lies on the border.
        avatar->setGeometry(10, 10, 80, 80);
        backdrop.show();
        QCOMPARE(pixel(backdrop, 12, 12), QColor(Qt::blue)); // outside the circle
        QCOMPARE(pixel(backdrop, 50, 50), QColor(Qt::red));
        QCOMPARE(pixel(backdrop, 50, 11), QColor(230, 230, 230)); // the border at the top
    }

    // The label stays hidden while there is no placeholder text. Once text is set, it shows only
    // while the view is empty, at (10,10), 300 by 15, in grey 138 and at the view's pixel size.
    // Typing hides it and deleting back to empty shows it again.
    void placeholderFollowsTyping()
    {
        JVPlaceholderTextView view;
        view.resize(300, 80);
        view.show();
        Label *label = view.placeholderLabel();
        QVERIFY(!label->isVisibleTo(&view)); // no placeholder text yet
        view.updatePlaceholderText(QStringLiteral("写下你的评论"));
        QVERIFY(label->isVisibleTo(&view));
        QCOMPARE(label->text(), QStringLiteral("写下你的评论"));
        QCOMPARE(label->geometry(), QRect(10, 10, 300, 15));
        QCOMPARE(label->textColor(), QColor(138, 138, 138));
        QCOMPARE(label->font().pixelSize(), view.font().pixelSize());

        QTest::keyClicks(&view, QStringLiteral("a"));
        QVERIFY(!label->isVisibleTo(&view));
        QTest::keyClick(&view, Qt::Key_Backspace);
        QVERIFY(view.text().isEmpty());
        QVERIFY(label->isVisibleTo(&view));

        // Text set by code shows up at the end of editing.
        view.setText(QStringLiteral("草稿"));
        QVERIFY(label->isVisibleTo(&view));
        emit view.didEndEditing();
        QVERIFY(!label->isVisibleTo(&view));
    }

    // updatePlaceholderText stores the new text at once, but the label keeps the old text until
    // the placeholder is shown again, here after typing one character and deleting it.
    void changedPlaceholderShowsWhenPlacedAgain()
    {
        JVPlaceholderTextView view;
        view.resize(300, 80);
        view.show();
        view.updatePlaceholderText(QStringLiteral("旧的提示"));
        view.updatePlaceholderText(QStringLiteral("新的提示"));
        QCOMPARE(view.placeholderText(), QStringLiteral("新的提示"));
        QCOMPARE(view.placeholderLabel()->text(), QStringLiteral("旧的提示"));
        QTest::keyClicks(&view, QStringLiteral("x"));
        QTest::keyClick(&view, Qt::Key_Backspace);
        QCOMPARE(view.placeholderLabel()->text(), QStringLiteral("新的提示"));
        QVERIFY(view.placeholderLabel()->isVisibleTo(&view));
    }

    // An empty label measures 0 by 0. One line measures its advance (within 1) by one lineSpacing.
    // Wrapped text stays within the width. A height limit of 2.5 lines yields exactly 2 lines, so
    // partial lines are dropped.
    void stringFrame()
    {
        Label label;
        label.setFontSize(15);
        QCOMPARE(Text::boundingRectWithSize(&label, QSizeF(100, 100)), QSizeF(0, 0));
        const QFontMetricsF metrics(label.font());

        label.setText(QStringLiteral("新闻"));
        const QSizeF one = Text::boundingRectWithSize(&label, QSizeF(300, 1000));
        QVERIFY(qAbs(one.width() - metrics.horizontalAdvance(label.text())) < 1);
        QCOMPARE(one.height(), metrics.lineSpacing());

        label.setText(QStringLiteral("一段很长的评论文字会在窄的宽度里折成好几行显示出来"));
        const QSizeF wrapped = Text::boundingRectWithSize(&label, QSizeF(100, 1000));
        QVERIFY(wrapped.width() <= 100);
        QVERIFY(wrapped.height() >= 3 * metrics.lineSpacing());
        const QSizeF cut = Text::boundingRectWithSize(&label, QSizeF(100, metrics.lineSpacing() * 2.5));
        QCOMPARE(cut.height(), 2 * metrics.lineSpacing());
    }

    void buttonCellLoading()
    {
        // The cell is created with new and handed to the table below through OneRowTable.
        ButtonTableViewCell *cell = new ButtonTableViewCell;
        QCOMPARE(cell->selectionStyle(), TableViewCell::SelectionStyle::None);
        QCOMPARE(cell->contentView()->palette().color(QPalette::Window), QColor(239, 239, 244));
        QVERIFY(cell->actitity()->isHidden());
        QCOMPARE(cell->titleLabel()->palette().color(QPalette::Window), QColor(40, 32, 73));
        QCOMPARE(cell->titleLabel()->textColor(), QColor(Qt::white));
        QCOMPARE(cell->titleLabel()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        cell->titleLabel()->setText(QStringLiteral("登录"));

        // One object serves as both data source and delegate. The table reloads before it is
        // shown, so the lookup below finds the cell.
        OneRowTable rows;
        rows.cell = cell;
        TableView table;
        table.resize(320, 200);
        table.setDataSource(&rows);
        table.setDelegate(&rows);
        table.reloadData();
        table.show();
        QCOMPARE(table.cellForRowAtIndexPath({0, 0}), cell);

        // While loading, the indicator is shown and animating, the title is cleared, the
        // background turns grey and clicks are dropped. stopLoading restores the dark background
        // and sets the given title.
        cell->startLoading();
        QVERIFY(cell->actitity()->isVisibleTo(cell) && cell->actitity()->isAnimating());
        QVERIFY(cell->titleLabel()->text().isEmpty());
        QCOMPARE(cell->titleLabel()->palette().color(QPalette::Window), QColor(128, 128, 128));
        // The click lands at x 160, midway across the 320-wide table.
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(160, 20));
        QCOMPARE(rows.selections, 0); // no taps while loading

        cell->stopLoading(QStringLiteral("重新登录"));
        QVERIFY(cell->actitity()->isHidden() && !cell->actitity()->isAnimating());
        QCOMPARE(cell->titleLabel()->text(), QStringLiteral("重新登录"));
        QCOMPARE(cell->titleLabel()->palette().color(QPalette::Window), QColor(40, 32, 73));
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(160, 20));
        QCOMPARE(rows.selections, 1);
    }

    // The text field must be a child of the content view, not of the cell itself.
    void inputCellHoldsTextField()
    {
        InputTableViewCell cell;
        cell.resize(320, 44);
        QVERIFY(cell.textField());
        QCOMPARE(cell.textField()->parentWidget(), cell.contentView());
    }

    void alertReportsButtonIndex_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("index");
        QTest::newRow("取消") << QStringLiteral("取消") << 0;
        QTest::newRow("确定") << QStringLiteral("确定") << 1;
    }
    // The cancel title is button 0 and the other titles follow from 1. The handler gets the tapped
    // index, and nothing is shown until show() is called.
    void alertReportsButtonIndex()
    {
        QFETCH(QString, title);
        QFETCH(int, index);
        VirtualClock clock;
        Window window;
        window.show();
        QList<int> reported;
        AlertView *alert = Alert::initWithTitle(QStringLiteral("提示"), QStringLiteral("确定要退出登录吗？"),
                                                [&reported](int i) { reported << i; }, QStringLiteral("取消"),
                                                {QStringLiteral("确定")});
        QVERIFY(!alert->isShown());
        alert->show();
        QCOMPARE(alert->buttonTitleAtIndex(index), title);
        alert->tapButton(index);
        QCOMPARE(reported, QList<int>{index});
        // Advancing past the fade and flushing deferred deletes destroys the alert before the
        // window goes out of scope.
        clock.advance(AlertView::kFadeMs + 10);
        flushDeletes();
    }

    // A null message still shows an alert with the default title and one button. A tap removes it
    // from visibleAlerts at once, but the object is destroyed only after the fade and the flush,
    // which the QPointer shows by turning null.
    void showMessageWithEmptyText()
    {
        VirtualClock clock;
        Window window;
        window.show();
        Alert::showMessage(QString());
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        QPointer<AlertView> alert = AlertView::visibleAlerts().first();
        QCOMPARE(alert->title(), QStringLiteral("提示"));
        QVERIFY(alert->message().isEmpty());
        QCOMPARE(alert->buttonTitles(), QStringList{QStringLiteral("确定")});
        alert->tapButton(0);
        QVERIFY(AlertView::visibleAlerts().isEmpty());
        clock.advance(AlertView::kFadeMs + 10);
        flushDeletes();
        QVERIFY(!alert);
    }

    // An empty handler ({}) is accepted, and tapping then just dismisses. For sheets, index 0 is
    // the cancel button and other titles start at 1, as the check on the photo button at index 1
    // shows.
    void emptyHandlersAreAccepted()
    {
        VirtualClock clock;
        Window window;
        window.show();
        AlertView *alert = Alert::initWithTitle(QStringLiteral("提示"), QStringLiteral("已保存"), {},
                                                QString(), {QStringLiteral("好")});
        alert->show();
        alert->tapButton(0);
        QVERIFY(AlertView::visibleAlerts().isEmpty());

        QList<int> reported;
        ActionSheet *sheet =
            Sheet::initWithTitle(QString(), [&reported](int i) { reported << i; }, QStringLiteral("取消"),
                                 QString(), {QStringLiteral("拍照"), QStringLiteral("从相册选择")});
        QCOMPARE(sheet->buttonTitleAtIndex(1), QStringLiteral("拍照"));
        sheet->show();
        sheet->tapButton(1);
        QCOMPARE(reported, QList<int>{1});

        ActionSheet *silent = Sheet::initWithTitle(QString(), {}, QStringLiteral("取消"), QString());
        silent->show();
        silent->tapButton(0);
        QVERIFY(ActionSheet::visibleSheets().isEmpty());
        // The wait covers both the sheet slide and the alert fade before pending deletes are
        // flushed.
        clock.advance(ActionSheet::kSlideMs + AlertView::kFadeMs + 10);
        flushDeletes();
    }

    void touchAnimationBounces()
    {
        VirtualClock clock;
        // A red button on a white ground: its drawn width shows the scale (centred at x 70).
        QWidget ground;
        ground.setAutoFillBackground(true);
        QPalette white;
        white.setColor(QPalette::Window, Qt::white);
        ground.setPalette(white);
        ground.resize(140, 80);
        Button button(&ground);
        button.setTitle(QStringLiteral("签到"));
        button.setBackgroundColor(QColor(200, 0, 0));
        button.setGeometry(20, 20, 100, 40);
        ground.show();
        // Sampling at y 25 keeps the reading inside the button's 20 to 60 rows. The red and green
        // thresholds separate the red fill from white ground and blended edges.
        const auto redAt = [&ground](int x) {
            const QColor colour = ground.grab().toImage().pixelColor(x, 25);
            return colour.red() > 150 && colour.green() < 80;
        };
        QVERIFY(redAt(22) && !redAt(17)); // unscaled: 20 to 120
        Bounce::showTouchAnimation(&button);
        QVERIFY(button.graphicsEffect());
        // The effect's scale property is read directly, so its value can be checked at each key
        // time.
        const auto scale = [&button] { return button.graphicsEffect()->property("scale").toReal(); };
        const QList<QPair<int, qreal>> keys{{75, 0.95}, {150, 0.9}, {225, 1.0}, {300, 1.1}};
        int at = 0;
        // Advancing by the difference from the last key time lands the clock exactly on each key
        // time: 75, 150, 225 and 300 ms. The scale tolerance is 0.015.
        for (const auto &[time, expected] : keys) {
            clock.advance(time - at);
            at = time;
            QVERIFY2(qAbs(scale() - expected) < 0.015, qPrintable(QString::number(scale())));
            if (time == 150)
                QVERIFY(!redAt(22) && redAt(28)); // 0.9: drawn from 25 to 115
            if (time == 300)
                QVERIFY(redAt(17) && !redAt(12)); // 1.1: drawn from 15 to 125
        }
        clock.advance(100); // easing out: past the middle of the last segment
        QVERIFY(scale() < 1.1 - 0.05 && scale() > 1.0);
        // At 520 ms from the start the bounce is over. Because only the effect scaled the drawing,
        // the geometry was never changed.
        clock.advance(120);
        QVERIFY(!button.graphicsEffect()); // removed at the end
        QCOMPARE(button.geometry().size(), QSize(100, 40));
    }
};

QTEST_MAIN(TestSmallViews)
#include "tst_small_views.moc"
