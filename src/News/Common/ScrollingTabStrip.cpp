/*
 * Lays out a white, horizontally scrolling row of text buttons. The constructor creates no
 * buttons; build creates them, sizing each to its measured title plus padding. When all buttons
 * fit, build spreads the spare width evenly across them. Selecting a tab marks the buttons,
 * scrolls a neighbour into view near the edges and animates the indicator to the new frame.
 */
#include "ScrollingTabStrip.h"

#include "UI/Animation.h"
#include "UI/Button.h"
#include "UI/Font.h"

#include <QFontMetricsF>
#include <QPointer>

#include <algorithm>

ScrollingTabStrip::ScrollingTabStrip(const QRectF &frame, const QStringList &items, const QColor &tintColor,
                                     QWidget *parent)
    : ScrollView(parent), m_items(items), m_tintColor(tintColor)
{
    setGeometry(frame.toRect());
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setAlwaysBounceVertical(false);
}

qreal ScrollingTabStrip::naturalWidth(const QString &title)
{
    const QFontMetricsF metrics(Font::system(kMeasureFontSize));
    // The title is measured at kMeasureFontSize in a very large single-line box, so the width is
    // the title's own; kTitlePadding is then added.
    return metrics.boundingRect(QRectF(0, 0, 10000, 1000), Qt::TextSingleLine, title).width() + kTitlePadding;
}

QFont ScrollingTabStrip::titleFont(const QString &title, qreal buttonWidth)
{
    return Font::fitting(title, buttonWidth, kTitleFontSize);
}

QRectF ScrollingTabStrip::titleLabelFrame(const Button *button)
{
    const QString title = button->title();
    const QFont font = titleFont(title, button->width());
    const QFontMetricsF metrics(font);
    // The text width is capped at the button's width, and the frame is centred both ways within
    // the button.
    const qreal textWidth = std::min<qreal>(metrics.horizontalAdvance(title), button->width());
    const qreal textHeight = metrics.height();
    return QRectF((button->width() - textWidth) / 2, (button->height() - textHeight) / 2, textWidth,
                  textHeight);
}

int ScrollingTabStrip::neighbourTarget(const QList<QRectF> &frames, int index, qreal offset,
                                       qreal visibleWidth)
{
    const QRectF &frame = frames.at(index);
    const qreal x = frame.x();
    const qreal w = frame.width();
    // Example with 80-wide frames, offset 0 and visible width 320: a tab at x 40 is within one
    // width of the left edge, so the target is index-2, clamped at 0. A tab at x 260 is at or past
    // 320-80, so the target is index+2, clamped to the last. Any other tab keeps its own index.
    if (x < offset + w)
        return std::max(index - 2, 0);
    if (x >= offset + visibleWidth - w)
        return std::min(int(frames.size()) - 1, index + 2);
    return index;
}

void ScrollingTabStrip::build()
{
    const qreal stripWidth = width();
    const qreal stripHeight = height();
    QList<qreal> widths;
    qreal total = 0;
    for (const QString &title : std::as_const(m_items)) {
        widths.append(naturalWidth(title));
        total += widths.last();
    }
    // Example: on a 320-wide strip, titles of 60, 80 and 100 total 240, so each gets 80 more and
    // they become 140, 160 and 180, filling 320. If the total exceeds the strip width, the content
    // grows instead and the strip scrolls.
    if (total > stripWidth) {
        setContentSize(QSizeF(total, stripHeight));
    } else {
        setContentSize(QSizeF(stripWidth, stripHeight));
        const qreal share = m_items.isEmpty() ? 0 : (stripWidth - total) / m_items.size();
        for (qreal &w : widths)
            w += share;
    }
    qreal x = 0;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const QRectF frame(x, 0, widths.at(i), stripHeight);
        Button *button = getButtonWithTitle(m_items.at(i), frame, unsigned(i));
        addSubview(button, frame);
        m_buttons.append(button);
        x += widths.at(i);
    }
    if (m_buttons.isEmpty())
        return; // no titles: no mark, nothing to select
    // The first button is marked before the indicator is made, with -1 standing for no previous
    // selection.
    markSelection(-1, 0);
    m_indicator = makeIndicator();
}

Button *ScrollingTabStrip::getButtonWithTitle(const QString &title, const QRectF &frame, unsigned)
{
    auto *button = new Button(Button::Custom);
    button->setTitle(title);
    button->resize(frame.size().toSize());
    button->setFont(titleFont(title, frame.width()));
    button->setTitleColor(Qt::white);
    button->setTitleColor(QColor(255, 168, 0), Button::Selected);
    QPointer<Button> guard(button);
    button->setHandler([this, guard] {
        if (guard)
            onSegmentedButtonPressed(guard);
    });
    return button;
}

QRectF ScrollingTabStrip::buttonFrame(int index) const
{
    return contentFrame(m_buttons.at(index));
}

bool ScrollingTabStrip::select(int index, bool animated)
{
    // Returns false for the current index or one out of range; onSegmentedButtonPressed still
    // tells the delegate after a tap on the tab that is already selected.
    if (index == m_selectedIndex || index < 0 || index >= m_buttons.size())
        return false;
    const int previous = m_selectedIndex;
    m_selectedIndex = index;
    markSelection(previous, index);

    QList<QRectF> frames;
    for (int i = 0; i < m_buttons.size(); ++i)
        frames.append(buttonFrame(i));
    const int target = neighbourTarget(frames, index, contentOffset().x(), neighbourWidth());
    scrollRectToVisible(frames.at(target), animated);

    if (m_indicator) {
        const QRectF from = contentFrame(m_indicator);
        const QRectF to = indicatorFrame(index);
        QPointer<QWidget> mark(m_indicator);
        Animation::animate(
            kMarkAnimationMs, 0, Animation::EaseInOut,
            [this, mark, from, to](qreal progress) {
                if (!mark)
                    return;
                // Moves each edge of the rectangle linearly from the old frame to the new one as
                // the animation progresses.
                const QRectF frame(from.x() + (to.x() - from.x()) * progress,
                                   from.y() + (to.y() - from.y()) * progress,
                                   from.width() + (to.width() - from.width()) * progress,
                                   from.height() + (to.height() - from.height()) * progress);
                setContentFrame(mark, frame);
            },
            [this, mark, to](bool) {
                // The finish handler sets the exact target frame, so the mark ends in place
                // whatever the last progress value was.
                if (mark)
                    setContentFrame(mark, to);
            },
            this);
    }
    return true;
}

void ScrollingTabStrip::onSegmentedButtonPressed(Button *button)
{
    const int index = int(m_buttons.indexOf(button));
    if (index < 0)
        return;
    select(index, true);
    tellDelegate(index);
}
