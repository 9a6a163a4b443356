#include "LineSpacedLabel.h"

#include "UI/Font.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {
// Where the baseline lies in a line box, as a share of the box (the ideographic em box's ascent).
constexpr qreal kBaseline = 0.88;

struct Line
{
    QString text;
    qsizetype start = 0;
    qreal y = 0;
    qreal width = 0;
};

// Lays text out in lines of at most width; maxLines 0 for no limit. Sets cut when text is left over. A
// line break ("\n") ends a line.
QList<Line> layOut(const QString &text, const QFont &font, qreal width, qreal spacing, int maxLines,
                   bool *cut, qreal *height)
{
    QList<Line> lines;
    *cut = false;
    *height = 0;
    if (text.isEmpty() || width <= 0)
        return lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qreal y = 0;
    qsizetype offset = 0;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            line.setLeadingIncluded(true);
            if (maxLines > 0 && lines.size() == maxLines) {
                *cut = true;
                break;
            }
            if (!lines.isEmpty())
                y += spacing;
            lines.append({paragraph.mid(line.textStart(), line.textLength()), offset + line.textStart(), y,
                          line.naturalTextWidth()});
            y += LineSpacedLabel::linePitch(font);
        }
        layout.endLayout();
        if (*cut)
            break;
        offset += paragraph.size() + 1;
    }
    *height = y;
    return lines;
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
    bool cut = false;
    qreal height = 0;
    const QList<Line> lines = layOut(text, font, width, spacing, maxLines, &cut, &height);
    qreal widest = 0;
    for (const Line &line : lines)
        widest = std::max(widest, line.width);
    return QSizeF(widest, height);
}

QSizeF LineSpacedLabel::sizeThatFits(qreal width) const
{
    return measure(m_text, m_font, width, m_lineSpacing, m_numberOfLines);
}

QStringList LineSpacedLabel::displayedLines() const
{
    bool cut = false;
    qreal height = 0;
    const QList<Line> lines = layOut(m_text, m_font, width(), m_lineSpacing, m_numberOfLines, &cut, &height);
    QStringList texts;
    const QFontMetricsF metrics(m_font);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i).text;
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        if (cut && i == lines.size() - 1) {
            // The rest of the text from this line on, cut off at the line's end with "…".
            QString rest = m_text.mid(lines.at(i).start).simplified();
            line = metrics.elidedText(rest, Qt::ElideRight, width());
        }
        texts.append(line);
    }
    return texts;
}

void LineSpacedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void LineSpacedLabel::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(m_color);
    bool cut = false;
    qreal height = 0;
    const QList<Line> lines = layOut(m_text, m_font, width(), m_lineSpacing, m_numberOfLines, &cut, &height);
    const QStringList texts = displayedLines();
    for (qsizetype i = 0; i < lines.size() && i < texts.size(); ++i) {
        const qreal baseline = lines.at(i).y + kBaseline * linePitch(m_font);
        if (lines.at(i).y + linePitch(m_font) > this->height() + 0.5)
            break;
        qreal x = 0;
        if (m_alignment & (Qt::AlignHCenter | Qt::AlignRight)) {
            const qreal free = width() - QFontMetricsF(m_font).horizontalAdvance(texts.at(i));
            x = std::max<qreal>(0, m_alignment & Qt::AlignHCenter ? free / 2 : free);
        }
        painter.drawText(QPointF(x, baseline), texts.at(i));
    }
}
