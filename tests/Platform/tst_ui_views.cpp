/*
 * Tests individual views and text layout. ViewTag lookup order is checked. Label is checked for
 * plain text, pixel fonts, line limits and where the ellipsis falls. Labels and buttons at their
 * own size hint must show their text whole. WrappedText laid out for a few lines must match the
 * first lines of a full layout. Button tests cover state fallbacks, dimming when disabled, tap
 * handlers, and ampersands kept as text. ImageView content modes, ActivityIndicator hiding,
 * PageControl stepping and TextView editing signals are checked too.
 */
#include "UI/ActivityIndicator.h"
#include "UI/Button.h"
#include "UI/Font.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/PageControl.h"
#include "UI/TextView.h"
#include "UI/ViewTag.h"
#include "UI/WrappedText.h"

#include <QFontInfo>
#include <QFontMetricsF>

#include <QSignalSpy>
#include <QTest>

class TestViews : public QObject
{
    Q_OBJECT
private slots:
    // find checks the root itself first, then goes depth first through the children in order.
    void viewTagFindsDepthFirstSelfFirst()
    {
        QWidget root;
        auto *a = new QWidget(&root);
        auto *a1 = new QWidget(a);
        auto *b = new QWidget(&root);
        // The grandchild a1 sits under the first child, and b is the second child; both get the
        // same tag.
        ViewTag::set(a1, 99999);
        ViewTag::set(b, 99999);
        QCOMPARE(ViewTag::find(&root, 99999), a1); // inside the first child before the second child
        ViewTag::set(&root, 99999);
        // Once the root carries the tag, it is found before any descendant.
        QCOMPARE(ViewTag::find(&root, 99999), &root);
        QCOMPARE(ViewTag::find(&root, 99998), nullptr);
        // An untagged view reads 0, so searching for 0 finds the first untagged view, which here
        // is the start view itself.
        QCOMPARE(ViewTag::get(a), 0);
        QCOMPARE(ViewTag::find(a, 0), a); // untagged views have tag 0
        // A null root gives null instead of a search.
        QCOMPARE(ViewTag::find(nullptr, 1), nullptr);
    }

    void labelShowsPlainTextInPixels()
    {
        // The markup and the ampersand must stay literal characters, because the label uses plain
        // text.
        Label label("<b>粗体</b> & <a href='x'>link</a>");
        QCOMPARE(label.textFormat(), Qt::PlainText);
        // The default font is given in pixels: 17.
        QCOMPARE(label.font().pixelSize(), 17);
        label.setFontSize(20, QFont::Bold);
        QCOMPARE(label.font().pixelSize(), 20);
        QVERIFY(label.font().bold());
        // One line by default: cut off, not wrapped.
        label.resize(60, 30);
        QVERIFY(!label.wordWrap());
        // A limit of 0 means any number of lines, which turns word wrap on; the default limit of 1
        // leaves it off.
        label.setNumberOfLines(0);
        QVERIFY(label.wordWrap());
    }

    // Each row gives a line limit (0 for any), a height in lines, the text, the lines expected and
    // whether an ellipsis ends them. One row limits a four-line-tall label to 1: still one line,
    // cut. Another has a limit of 3 with room for 2: two lines, cut. In the "one line, line
    // breaks" row, a hard break does not start a second line, and the whole text shows on the one
    // line.
    void labelCutsOffTheLastLineItDraws_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("heightInLines"); // the label's height, in lines of its font
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("shownLines");
        QTest::addColumn<bool>("cut");
        const QString longTitle =
            QStringLiteral("英雄联盟全球总决赛：小组赛第三日 <b>战报</b> & 精彩回顾与赛后采访全文");
        QTest::newRow("one line, fits") << 1 << 1 << QStringLiteral("短标题") << 1 << false;
        QTest::newRow("one line, too long") << 1 << 1 << longTitle << 1 << true;
        QTest::newRow("one line, tall label") << 1 << 4 << longTitle << 1 << true;
        QTest::newRow("one line, line breaks") << 1 << 1 << QStringLiteral("上\n下") << 1 << false;
        QTest::newRow("two lines") << 2 << 4 << longTitle + longTitle << 2 << true;
        QTest::newRow("any lines, height for two") << 0 << 2 << longTitle + longTitle << 2 << true;
        QTest::newRow("any lines, room for all") << 0 << 20 << longTitle << 0 << false;
        QTest::newRow("three lines, two fit") << 3 << 2 << longTitle + longTitle << 2 << true;
        QTest::newRow("line breaks past the height") << 0 << 2 << QStringLiteral("一\n二\n三") << 2 << true;
    }

    void labelCutsOffTheLastLineItDraws()
    {
        QFETCH(int, lines);
        QFETCH(int, heightInLines);
        QFETCH(QString, text);
        QFETCH(int, shownLines);
        QFETCH(bool, cut);
        Label label(text);
        label.setNumberOfLines(lines);
        const QFontMetrics metrics(label.font());
        // Height is n font heights plus n-1 leadings: with height 20 and leading 3, two lines give
        // 43 pixels.
        label.resize(150, metrics.height() * heightInLines + metrics.leading() * (heightInLines - 1));
        const QString shown = label.displayedText();
        const QStringList shownList = shown.split(QLatin1Char('\n'));
        // An expected count of 0 only requires that the text wrapped to more than one line.
        if (shownLines > 0)
            QCOMPARE(shownList.size(), shownLines);
        else
            QVERIFY(shownList.size() > 1);
        // The ellipsis appears exactly when text was cut, and only at the end of the last line
        // drawn.
        QCOMPARE(shown.endsWith(QStringLiteral("…")), cut);
        // No drawn line may be wider than the label.
        for (const QString &line : shownList)
            QVERIFY2(metrics.horizontalAdvance(line) <= label.width(), qPrintable(line));
        // Line breaks, the ellipsis and spaces are removed from both texts, so where the wrapping
        // happened does not matter.
        QString kept = shown;
        kept.remove(QLatin1Char('\n')).remove(QStringLiteral("…"));
        QString all = text;
        all.remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
        kept.remove(QLatin1Char(' '));
        // What is shown must be a prefix of the original, with the markup characters still as
        // typed.
        QVERIFY2(all.startsWith(kept), qPrintable(kept)); // the text from its start, markup as typed
        // When nothing was cut, every character of the text must be shown.
        if (!cut)
            QCOMPARE(kept, all);
    }

    // A label or a button as large as it asks to be shows its text whole, in the client's own font:
    // Latin letters and digits too, whose widths fall between whole pixels. So does a label of the
    // height of its lines, or of the height it asks for at a width.
    void ownSizeShowsTheTextWhole_data()
    {
        // Six texts at four pixel sizes in two weights give 48 rows.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");
        for (const char *text : {"newsclient", "2/6", "Photos", "10/12", "Pictures", "专栏 2/6"})
            for (const int pixels : {12, 15, 17, 20})
                for (const bool bold : {false, true})
                    QTest::addRow("%s %d px%s", text, pixels, bold ? " bold" : "")
                        << QString::fromUtf8(text) << pixels << bold;
    }
    void ownSizeShowsTheTextWhole()
    {
        QFETCH(QString, text);
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        const QFont::Weight weight = bold ? QFont::Bold : QFont::Normal;
        Label label(text);
        label.setFontSize(pixels, weight);
        // The label's font must resolve to the client family, so the widths tested are the ones
        // users see.
        QCOMPARE(QFontInfo(label.font()).family(), QString::fromLatin1(Font::kClientFamily));
        // At its own size hint, the label must draw its text without an ellipsis.
        label.resize(label.sizeHint());
        QCOMPARE(label.displayedText(), text);

        Button button;
        button.setTitle(text);
        button.setFont(Font::system(pixels, weight));
        // The button is tested the same way as the label, through its sizeHint and displayedTitle.
        button.resize(button.sizeHint());
        QCOMPARE(button.displayedTitle(), text);

        // Two lines, each as wide as the label.
        Label two(text + QLatin1Char('\n') + text);
        two.setFontSize(pixels, weight);
        two.setNumberOfLines(2);
        // Gives the width of one line and the height that heightForLines reports for two.
        two.resize(label.width(), two.heightForLines(2));
        QCOMPARE(two.displayedLines(), QStringList({text, text}));
        // Any number of lines, wrapped at a width: the height asked for shows them all.
        Label wrapped(QStringList(4, text).join(QLatin1Char(' ')));
        wrapped.setFontSize(pixels, weight);
        wrapped.setNumberOfLines(0);
        // Two pixels wider than one copy needs, so each of the four copies joined by spaces is
        // expected on a line of its own.
        const int width = label.width() + 2;
        // heightForWidth must leave room for all four lines at this width.
        wrapped.resize(width, wrapped.heightForWidth(width));
        QCOMPARE(wrapped.displayedLines(), QStringList(4, text));
    }

    // A long text asked for a few lines is laid out only as far as they need, and those lines, the
    // rest left over and the one-line cuts are what the whole text gives.
    void fewLinesOfALongTextAreItsFirstLines_data()
    {
        // Rows marked true require the limited layout to stop early; rows marked false skip that
        // check.
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("partial"); // laid out only in part, whatever the limit
        const QString chinese = QStringLiteral("决胜局星耀战队中单在大龙团完成三杀，一波推平高地。");
        const QString words =
            QStringLiteral("The quick brown fox jumps over the lazy dog, again and again. ");
        QTest::newRow("short") << QStringLiteral("短标题") << 150.0 << false;
        QTest::newRow("chinese") << chinese.repeated(4000) << 150.0 << true;
        QTest::newRow("words") << words.repeated(3000) << 200.0 << true;
        QTest::newRow("a word longer than lines") << QStringLiteral("x").repeated(90000) << 120.0 << true;
        QTest::newRow("narrow letters") << QStringLiteral("il.|").repeated(30000) << 100.0 << true;
        QTest::newRow("line breaks") << QStringLiteral("一\n\n二三\n").repeated(20000) << 150.0 << true;
        QTest::newRow("pictographs") << QStringLiteral("表情😀🎮，").repeated(20000) << 150.0 << true;
        QTest::newRow("spaces after the lines")
            << chinese + QString(60000, QLatin1Char(' ')) << 150.0 << false;
    }

    void fewLinesOfALongTextAreItsFirstLines()
    {
        QFETCH(QString, text);
        QFETCH(qreal, width);
        QFETCH(bool, partial);
        // A default Label supplies the font all the layouts use.
        const QFont font = Label().font();
        for (const int lines : {1, 2, 4}) {
            // A text of its own for each limit, so that no layout kept from before answers.
            const QString own = text + QString::number(lines);
            // Laid out with a line limit; the next call lays out the whole text with no limit.
            const auto few = WrappedText::wrap(own, font, width, lines);
            const auto whole = WrappedText::wrap(own, font, width);
            QVERIFY(whole->isComplete());
            if (partial)
                QVERIFY(!few->isComplete() && few->text().size() < own.size() / 4);
            // Only the lines both layouts have are compared: the "short" row has one line, so the
            // count is 1 for every limit.
            const qsizetype count = std::min<qsizetype>(lines, whole->lines().size());
            // The limited layout may hold more lines than asked, but never fewer than count.
            QVERIFY(few->lines().size() >= count);
            for (qsizetype i = 0; i < count; ++i) {
                const WrappedText::Line a = few->lines().at(i);
                const WrappedText::Line b = whole->lines().at(i);
                QCOMPARE(a.start, b.start);
                QCOMPARE(a.length, b.length);
                QCOMPARE(a.naturalWidth, b.naturalWidth);
                QCOMPARE(few->lineText(i), whole->lineText(i));
                // hasTextAfter must match too, so a cut-off layout still knows whether more text
                // follows.
                QCOMPARE(few->hasTextAfter(i), whole->hasTextAfter(i));
            }
        }
        const QFontMetricsF metrics(font);
        QString oneLine = text;
        // For elision, line breaks are compared as spaces, matching QFontMetricsF::elidedText on
        // one line.
        oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
        for (const Qt::TextElideMode mode : {Qt::ElideRight, Qt::ElideMiddle, Qt::ElideLeft})
            QCOMPARE(WrappedText::elided(text, font, width, mode), metrics.elidedText(oneLine, mode, width));
        // advanceUpTo must equal the full advance when the text fits; otherwise it only has to go
        // past the width.
        const qreal advance = WrappedText::advanceUpTo(text, font, width);
        if (metrics.horizontalAdvance(text) <= width)
            QCOMPARE(advance, metrics.horizontalAdvance(text));
        else
            QVERIFY(advance > width);
    }

    void buttonStateFallbacks()
    {
        Button button;
        button.setTitle("关注");
        button.setTitle("已关注", Button::Selected);
        button.setTitleColor(Qt::red);
        // Not selected: the title for the normal state.
        QCOMPARE(button.currentTitle(), QString("关注"));
        button.setSelected(true);
        QCOMPARE(button.currentTitle(), QString("已关注"));
        button.setDown(true); // highlighted and selected: falls back to selected
        QCOMPARE(button.currentState(), Button::State(Button::Highlighted | Button::Selected));
        QCOMPARE(button.currentTitle(), QString("已关注"));
        QCOMPARE(button.currentTitleColor(), QColor(Qt::red)); // falls back to normal
        button.setDown(false);
        button.setEnabled(false);
        // Disabled and selected, with no disabled title set: the selected title is still used.
        QCOMPARE(button.currentTitle(), QString("已关注"));

        // Background colours per state: a disabled one is filled in its own colour when it has one.
        Button filled;
        filled.resize(60, 30);
        filled.setBackgroundColor(Qt::red);
        filled.setEnabled(false);
        // With no colour set for Disabled, the disabled button uses its normal red fill.
        QCOMPARE(filled.currentBackgroundColor(), QColor(Qt::red));
        filled.setBackgroundColor(Qt::gray, Button::Disabled);
        QCOMPARE(filled.currentBackgroundColor(), QColor(Qt::gray));
        // A pixel near the left edge, at mid-height, shows the fill actually drawn.
        QCOMPARE(filled.grab().toImage().pixelColor(2, 15), QColor(Qt::gray));
        filled.setEnabled(true);
        // backgroundColor() is the normal-state colour, whichever state the button is in.
        QCOMPARE(filled.backgroundColor(), QColor(Qt::red));
        QCOMPARE(filled.grab().toImage().pixelColor(2, 15), QColor(Qt::red));

        Button system(Button::System);
        // A System button starts with a title colour of (0, 122, 255), and setting a tint changes
        // its title colour.
        QCOMPARE(system.titleColor(), QColor(0, 122, 255));
        system.setTintColor(QColor(40, 32, 73));
        QCOMPARE(system.titleColor(), QColor(40, 32, 73));
    }

    // A button that is off and has no look of its own for it is drawn dimmed, whatever it shows: it
    // never looks like one that takes a click.
    void offButtonLooksOff_data()
    {
        // Three looks that have no disabled appearance of their own: a filled background with a
        // title, a background picture, and a picture alone.
        QTest::addColumn<QString>("look");
        QTest::newRow("filled, with a white title") << "filled";
        QTest::newRow("background picture") << "background";
        QTest::newRow("picture") << "picture";
    }
    void offButtonLooksOff()
    {
        QFETCH(QString, look);
        QPixmap picture(24, 24);
        picture.fill(QColor(250, 143, 13));
        Button button;
        button.resize(120, 40);
        if (look == "filled") {
            button.setTitle("立即兑换");
            button.setTitleColor(Qt::white);
            button.setBackgroundColor(QColor(255, 59, 0));
        } else if (look == "background") {
            button.setTitle("确认兑换");
            button.setBackgroundImage(QIcon(picture));
        } else {
            button.setImage(QIcon(picture));
        }
        const QImage on = button.grab().toImage();
        button.setEnabled(false);
        const QImage off = button.grab().toImage();
        // Disabling must change what is drawn.
        QVERIFY(on != off);
        // What is drawn shows less: the fill or the picture is fainter (mixed with what lies beneath).
        const QPoint inside =
            look == "picture" ? QPoint(on.width() / 2, on.height() / 2) : QPoint(4, on.height() / 2);
        const QColor before = on.pixelColor(inside);
        const QColor after = off.pixelColor(inside);
        // Dimmed means lower alpha or lower saturation at the sampled point.
        QVERIFY2(after.alpha() < before.alpha() || after.hslSaturation() < before.hslSaturation(),
                 qPrintable(before.name(QColor::HexArgb) + " " + after.name(QColor::HexArgb)));
        button.setEnabled(true);
        // Enabling the button again must restore the exact same image.
        QCOMPARE(button.grab().toImage(), on);
    }

    void buttonTapRunsHandlerAndKeepsAmpersand()
    {
        Button button;
        button.setTitle("A&B");
        button.resize(100, 40);
        int taps = 0;
        button.setHandler([&] { ++taps; });
        // The click goes to the centre of the button and runs the handler once.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(taps, 1);
        QVERIFY(button.shortcut().isEmpty()); // no mnemonic from "&"
        // The ampersand stays in the title as typed.
        QCOMPARE(button.currentTitle(), QString("A&B"));
    }

    void imageViewContentModes_data()
    {
        // Worked through for a 200 x 100 picture: aspect fit scales by 0.5 to 100 x 50 and centres
        // it at y 25. Aspect fill scales by 1, so it is 200 x 100 at x -50. Centre keeps the
        // natural size, which here gives the same rect.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRectF>("expected");
        // A 200 x 100 picture in a 100 x 100 view.
        QTest::newRow("scale to fill") << int(ImageView::ScaleToFill) << QRectF(0, 0, 100, 100);
        QTest::newRow("aspect fit") << int(ImageView::ScaleAspectFit) << QRectF(0, 25, 100, 50);
        QTest::newRow("aspect fill") << int(ImageView::ScaleAspectFill) << QRectF(-50, 0, 200, 100);
        QTest::newRow("centre") << int(ImageView::Center) << QRectF(-50, 0, 200, 100);
    }

    void imageViewContentModes()
    {
        QFETCH(int, mode);
        QFETCH(QRectF, expected);
        ImageView view;
        view.resize(100, 100);
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::blue);
        view.setImage(image);
        view.setContentMode(ImageView::ContentMode(mode));
        QCOMPARE(view.imageRect(), expected);
        const QImage shown = view.grab().toImage();
        // In every mode the picture covers the view's centre.
        QCOMPARE(shown.pixelColor(50, 50), QColor(Qt::blue));
    }

    void activityIndicatorHidesWhenStopped()
    {
        QWidget parent;
        auto *spinner = new ActivityIndicator(ActivityIndicator::Gray, &parent);
        parent.show();
        // Stopped and hiding when stopped, the spinner is hidden even though its parent is shown.
        QVERIFY(!spinner->isVisible());
        spinner->startAnimating();
        QVERIFY(spinner->isVisible());
        spinner->stopAnimating();
        QVERIFY(!spinner->isVisible());
        spinner->setHidesWhenStopped(false);
        // Turning off hidesWhenStopped shows a stopped spinner at once.
        QVERIFY(spinner->isVisible());
    }

    void pageControlTapsStepOnePage()
    {
        PageControl control;
        control.setNumberOfPages(5);
        control.setCurrentPage(2);
        control.resize(200, 37);
        QSignalSpy spy(&control, &PageControl::valueChanged);
        // A click right of the centre steps forward one page, from 2 to 3; a click left of it
        // steps back.
        QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(190, 18));
        QCOMPARE(control.currentPage(), 3);
        QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(5, 18));
        QCOMPARE(control.currentPage(), 2);
        // Each tap emits valueChanged once.
        QCOMPARE(spy.count(), 2);
        control.setCurrentPage(9);
        // A page past the end is clamped to the last index, 4 of 5 pages.
        QCOMPARE(control.currentPage(), 4);
    }

    void textViewReportsEditing()
    {
        TextView view;
        QSignalSpy began(&view, &TextView::didBeginEditing);
        QSignalSpy changed(&view, &TextView::didChange);
        QSignalSpy ended(&view, &TextView::didEndEditing);
        view.setText("set by code");
        // Text set by code emits no didChange.
        QCOMPARE(changed.count(), 0);
        // Focus events as the window system sends them to an active window.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(&view, &focusIn);
        QCOMPARE(began.count(), 1);
        QTest::keyClicks(&view, "ab");
        // One didChange per typed key.
        QCOMPARE(changed.count(), 2);
        QVERIFY(view.text().contains("ab"));
        QFocusEvent focusOut(QEvent::FocusOut, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(&view, &focusOut);
        QCOMPARE(ended.count(), 1);
        // A second focus-out without a focus-in between them emits no second didEndEditing.
        QCoreApplication::sendEvent(&view, &focusOut);
        QCOMPARE(ended.count(), 1);
    }
};

QTEST_MAIN(TestViews)
#include "tst_ui_views.moc"
