/*
 * Fills in the tab-strip hooks: the tint-coloured selection mark, its frame under a title, and the
 * selected state of the buttons.
 */
#include "JVSegmentedControl.h"

#include "UI/Button.h"

JVSegmentedControl::JVSegmentedControl(const QRectF &frame, const QStringList &items, const QColor &tintColor,
                                       QWidget *parent)
    : ScrollingTabStrip(frame, items, tintColor, parent)
{
    build();
}

void JVSegmentedControl::setTitleColor(const QColor &color)
{
    // Only the buttons that exist now are recoloured.
    for (Button *button : buttonArray())
        button->setTitleColor(color);
}

QWidget *JVSegmentedControl::makeIndicator()
{
    auto *mark = new QWidget;
    mark->setAutoFillBackground(true);
    QPalette colours = mark->palette();
    colours.setColor(QPalette::Window, tintColor());
    mark->setPalette(colours);
    // The mark starts under the first title.
    addSubview(mark, indicatorFrame(0));
    return mark;
}

QRectF JVSegmentedControl::indicatorFrame(int index) const
{
    const QRectF button = buttonFrame(index);
    const QRectF label = titleLabelFrame(buttonArray().at(index));
    // Example: button at x 80, title label at x 12 and 40 wide gives a mark at x 92, 42 wide, on
    // the bottom 2 pixels.
    return QRectF(button.x() + label.x(), height() - kIndicatorHeight, label.width() + 2, kIndicatorHeight);
}

void JVSegmentedControl::markSelection(int previous, int index)
{
    // A negative previous means no title was selected before.
    if (previous >= 0)
        buttonArray().at(previous)->setSelected(false);
    buttonArray().at(index)->setSelected(true);
}

void JVSegmentedControl::tellDelegate(int index)
{
    if (m_delegate)
        m_delegate->onSelectedIndex(index, this);
}
