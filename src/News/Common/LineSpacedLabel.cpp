#include "LineSpacedLabel.h"

#include "UI/Font.h"
#include "UI/WrappedText.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Where the baseline lies in a line box, as a share of the box (the ideographic em box's ascent).
constexpr qreal kBaseline = 0.88;

// The text laid out within width: the lines shown (at most maxLines when above 0) and whether text is
// left over after them. Only as much of the text is laid out as the lines shown need, and the layout
// is kept (WrappedText), so measuring a label and painting it again cost no second layout.
struct Laid
{
    std::shared_ptr<const WrappedText> layout;
    qsizetype count = 0;
    bool cut = false;
};

Laid layOut(const QString &text, const QFont &font, qreal width, int maxLines)
{
    Laid laid;
    if (text.isEmpty() || width <= 0)
        return laid;
    laid.layout = WrappedText::wrap(text, font, width, maxLines);
    const qsizetype all = laid.layout->lines().size();
    laid.count = maxLines > 0 ? std::min<qsizetype>(maxLines, all) : all;
    laid.cut = laid.count > 0 && laid.layout->hasTextAfter(laid.count - 1);
    return laid;
}

// Line index as drawn: its own text without the line break and spaces that end it; the last line of a
// text that goes on is the rest of the text cut off at the width with "…".
QString lineShown(const QString &text, const Laid &laid, qsizetype index, const QFont &font, qreal width)
{
    const WrappedText::Line &line = laid.layout->lines().at(index);
    if (laid.cut && index == laid.count - 1)
        return WrappedText::elided(text.mid(line.start).simplified(), font, width);
    return laid.layout->lineText(index);
}
} // namespace

LineSpacedLabel::LineSpacedLabel(QWidget *parent) : QWidget(parent), m_font(Font::system(17)) {}

qreal LineSpacedLabel::linePitch(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontMetricsF(font).height();
}

void LineSpacedLabel::setText(const QString &text)
{
    m_text = text;
    update();
}

void LineSpacedLabel::setTextFont(const QFont &font)
{
    m_font = font;
    update();
}

void LineSpacedLabel::setTextColor(const QColor &color)
{
    m_color = color;
    update();
}

void LineSpacedLabel::setLineSpacing(qreal spacing)
{
    m_lineSpacing = spacing;
    update();
}

void LineSpacedLabel::setNumberOfLines(int lines)
{
    m_numberOfLines = std::max(0, lines);
    update();
}

QSizeF LineSpacedLabel::measure(const QString &text, const QFont &font, qreal width, qreal spacing,
                                int maxLines)
{
    const Laid laid = layOut(text, font, width, maxLines);
    if (laid.count == 0)
        return QSizeF(0, 0);
    qreal widest = 0;
    for (qsizetype i = 0; i < laid.count; ++i)
        widest = std::max(widest, laid.layout->lines().at(i).naturalWidth);
    return QSizeF(widest, qreal(laid.count) * linePitch(font) + qreal(laid.count - 1) * spacing);
}

QSizeF LineSpacedLabel::sizeThatFits(qreal width) const
{
    return measure(m_text, m_font, width, m_lineSpacing, m_numberOfLines);
}

QStringList LineSpacedLabel::displayedLines() const
{
    const Laid laid = layOut(m_text, m_font, width(), m_numberOfLines);
    QStringList texts;
    for (qsizetype i = 0; i < laid.count; ++i)
        texts.append(lineShown(m_text, laid, i, m_font, width()));
    return texts;
}

void LineSpacedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void LineSpacedLabel::paintEvent(QPaintEvent *event)
{
    const Laid laid = layOut(m_text, m_font, width(), m_numberOfLines);
    if (laid.count == 0)
        return;
    // Only the lines in the part to paint, and of those only the ones whose box fits the label.
    const qreal pitch = linePitch(m_font);
    const qreal step = std::max<qreal>(1, pitch + m_lineSpacing);
    const QRect area = event->rect();
    const qsizetype first = std::max<qsizetype>(0, qsizetype(std::floor((area.top() - pitch) / step)));
    const qsizetype last = std::min<qsizetype>(laid.count - 1, qsizetype(std::ceil(area.bottom() / step)));
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(m_color);
    const QFontMetricsF metrics(m_font);
    for (qsizetype i = first; i <= last; ++i) {
        const qreal y = qreal(i) * step;
        if (y + pitch > height() + 0.5)
            break;
        const QString shown = lineShown(m_text, laid, i, m_font, width());
        qreal x = 0;
        if (m_alignment & (Qt::AlignHCenter | Qt::AlignRight)) {
            const qreal free = width() - metrics.horizontalAdvance(shown);
            x = std::max<qreal>(0, m_alignment & Qt::AlignHCenter ? free / 2 : free);
        }
        painter.drawText(QPointF(x, y + kBaseline * pitch), shown);
    }
}
