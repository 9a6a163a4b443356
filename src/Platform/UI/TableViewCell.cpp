/*
 * Implements a table row as a widget with an inner content view. The content view holds text,
 * detail and image labels, each made only when first asked for, and an accessory sits at the right
 * edge. Every change that affects geometry calls layoutSubviews() at once, so the cell is always
 * laid out without waiting for a resize. paintEvent() draws the background, or the selection
 * colour, then a drawn accessory glyph when no custom accessory view is set, then a one-pixel
 * separator along the bottom. The table drives the separator through the private setSeparator().
 */
#include "TableViewCell.h"

#include "Label.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kSelectedBackground(217, 217, 217);
const QColor kAccessoryColor(199, 199, 204);
// Horizontal room kept free for a drawn accessory glyph; the glyph itself is drawn 19 px left of
// the right edge.
constexpr int kAccessoryWidth = 33;

// Plain text on one line, cut off at its end with "…" when it is too long.
Label *makeLabel(QWidget *parent, int pixelSize, const QColor &color)
{
    // show() is needed because a child added to a widget that is already visible stays hidden
    // until shown.
    auto *label = new Label(parent);
    label->setFontSize(pixelSize);
    label->setTextColor(color);
    label->show();
    return label;
}
} // namespace

TableViewCell::TableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent), m_reuseIdentifier(reuseIdentifier), m_style(style)
{
    m_contentView = new QWidget(this);
    resize(320, 44);
}

TableViewCell::~TableViewCell() = default;

Label *TableViewCell::textLabel()
{
    if (!m_textLabel) {
        // Subtitle titles use 16 px, the other styles 17 px. The immediate layout gives a label
        // made after the last resize its geometry.
        m_textLabel = makeLabel(m_contentView, m_style == Style::Subtitle ? 16 : 17, Qt::black);
        layoutSubviews();
    }
    return m_textLabel;
}

Label *TableViewCell::detailTextLabel()
{
    if (!m_detailLabel) {
        // Subtitle details are small black text under the title; other styles use 17 px grey.
        // Value1 right-aligns the detail in its half of the row.
        m_detailLabel = makeLabel(m_contentView, m_style == Style::Subtitle ? 12 : 17,
                                  m_style == Style::Subtitle ? Qt::black : QColor(142, 142, 147));
        if (m_style == Style::Value1)
            m_detailLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layoutSubviews();
    }
    return m_detailLabel;
}

QLabel *TableViewCell::imageView()
{
    if (!m_imageView) {
        m_imageView = new QLabel(m_contentView);
        m_imageView->setAlignment(Qt::AlignCenter);
        m_imageView->show();
        layoutSubviews();
    }
    return m_imageView;
}

void TableViewCell::setSelectionStyle(SelectionStyle style)
{
    m_selectionStyle = style;
    update();
}

void TableViewCell::setAccessoryType(AccessoryType type)
{
    m_accessoryType = type;
    layoutSubviews();
    update();
}

void TableViewCell::setAccessoryView(QWidget *view)
{
    // Passing the current view again must return here, or it would be deleted below and then
    // adopted as a dangling pointer.
    if (view == m_accessoryView)
        return;
    // The cell owns its accessory view, so a replaced one is destroyed; passing null returns to
    // the drawn accessory type.
    delete m_accessoryView;
    m_accessoryView = view;
    if (view) {
        view->setParent(this);
        view->show();
    }
    layoutSubviews();
}

// The animated flag is ignored. With SelectionStyle::None nothing repaints, because paintEvent()
// never marks such a cell.
void TableViewCell::setSelected(bool selected, bool)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    if (m_selectionStyle != SelectionStyle::None)
        update();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    if (m_selectionStyle != SelectionStyle::None)
        update();
}

void TableViewCell::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void TableViewCell::setSeparatorInset(const EdgeInsets &inset)
{
    m_separatorInset = inset;
    // From now on separatorInset() returns this inset and no longer the table's.
    m_separatorInsetSet = true;
    update();
}

void TableViewCell::setLayoutMargins(const EdgeInsets &margins)
{
    m_layoutMargins = margins;
    layoutSubviews();
}

// Only selection and highlight are reset; labels, accessory and colours keep what the previous row
// set.
void TableViewCell::prepareForReuse()
{
    setHighlighted(false);
    setSelected(false);
}

void TableViewCell::setSeparator(bool shown, const QColor &color, const EdgeInsets &tableInset)
{
    // An unchanged separator skips relayout and repaint, so the table can call this for every cell
    // it shows.
    if (shown == m_separatorShown && color == m_separatorColor && tableInset == m_tableSeparatorInset)
        return;
    m_separatorShown = shown;
    m_separatorColor = color;
    m_tableSeparatorInset = tableInset;
    layoutSubviews();
    update();
}

int TableViewCell::accessoryWidth() const
{
    // The 15 matches the right margin used when the custom view is placed in layoutSubviews().
    if (m_accessoryView)
        return m_accessoryView->width() + 15;
    return m_accessoryType == AccessoryType::None ? 0 : kAccessoryWidth;
}

void TableViewCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void TableViewCell::layoutSubviews()
{
    // The bottom pixel row is left for the separator. Example: a 320×44 cell with separator and
    // disclosure gives h=43, content width 287, text from x=15 to 272, so textWidth is 257.
    const int h = height() - (m_separatorShown ? 1 : 0);
    const int contentWidth = width() - accessoryWidth();
    m_contentView->setGeometry(0, 0, contentWidth, h);
    if (m_accessoryView) {
        const QSize s = m_accessoryView->size();
        m_accessoryView->move(width() - 15 - s.width(), (h - s.height()) / 2);
    }
    int x = int(m_layoutMargins.left);
    const int right = contentWidth - int(m_layoutMargins.right);
    if (m_imageView) {
        const QPixmap pixmap = m_imageView->pixmap();
        if (!pixmap.isNull()) {
            // The image is capped at h×h. A 60×60 pixmap in a 43 px row shows 43×43, and the text
            // then starts at 15+43+15=73.
            const QSize s = pixmap.deviceIndependentSize().toSize().boundedTo(QSize(h, h));
            m_imageView->setGeometry(x, (h - s.height()) / 2, s.width(), s.height());
            x += s.width() + 15;
        } else {
            // An image view without a pixmap takes no room and does not shift the text.
            m_imageView->setGeometry(x, 0, 0, 0);
        }
    }
    // Margins and an image wider than the cell would give a negative width, so it is clamped to 0.
    const int textWidth = std::max(0, right - x);
    switch (m_style) {
    case Style::Default:
        if (m_textLabel)
            m_textLabel->setGeometry(x, 0, textWidth, h);
        if (m_detailLabel)
            m_detailLabel->setGeometry(x, 0, 0, 0);
        break;
    case Style::Subtitle:
        if (m_textLabel)
            m_textLabel->setGeometry(x, h / 2 - 21, textWidth, 21);
        if (m_detailLabel)
            m_detailLabel->setGeometry(x, h / 2 + 1, textWidth, 16);
        break;
    case Style::Value1:
        if (m_textLabel)
            m_textLabel->setGeometry(x, 0, textWidth / 2, h);
        if (m_detailLabel)
            m_detailLabel->setGeometry(x + textWidth / 2, 0, textWidth - textWidth / 2, h);
        break;
    }
}

void TableViewCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Either selected or highlighted marks the cell, but never with SelectionStyle::None.
    const bool marked = (m_selected || m_highlighted) && m_selectionStyle != SelectionStyle::None;
    painter.fillRect(rect(), marked ? kSelectedBackground : m_background);
    const int h = height() - (m_separatorShown ? 1 : 0);
    if (!m_accessoryView && m_accessoryType != AccessoryType::None) {
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal cx = width() - 15 - 4;
        const qreal cy = h / 2.0;
        // Checkmarks are drawn blue and disclosure chevrons grey, with 2 px round-capped strokes.
        QPen pen(m_accessoryType == AccessoryType::Checkmark ? QColor(0, 122, 255) : kAccessoryColor, 2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        QPainterPath path;
        // The chevron is 6 px wide and 13 px tall, centred vertically; any other type draws the
        // checkmark.
        if (m_accessoryType == AccessoryType::DisclosureIndicator) {
            path.moveTo(cx - 3, cy - 6.5);
            path.lineTo(cx + 3, cy);
            path.lineTo(cx - 3, cy + 6.5);
        } else {
            path.moveTo(cx - 9, cy);
            path.lineTo(cx - 4, cy + 5);
            path.lineTo(cx + 5, cy - 6);
        }
        painter.drawPath(path);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    if (m_separatorShown) {
        const EdgeInsets inset = separatorInset();
        const int left = int(inset.left);
        const int right = width() - int(inset.right);
        // The line lies on the last pixel row and is drawn only when the insets leave a positive
        // width.
        if (right > left)
            painter.fillRect(QRect(left, height() - 1, right - left, 1), m_separatorColor);
    }
}
