#include "Label.h"

#include "Font.h"
#include "WrappedText.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

Label::Label(QWidget *parent) : Label(QString(), parent) {}

Label::Label(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFont(Font::system(17));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setText(text);
}

void Label::setFontSize(int pixelSize, QFont::Weight weight)
{
    setFont(Font::system(pixelSize, weight));
}

QColor Label::textColor() const
{
    return palette().color(QPalette::WindowText);
}

void Label::setTextColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

void Label::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    // A rounded background is painted by the label itself, inside its corners.
    setAutoFillBackground(color.isValid() && color.alpha() > 0 && m_cornerRadius <= 0);
    update();
}

void Label::setCornerRadius(qreal radius)
{
    m_cornerRadius = std::max<qreal>(0, radius);
    setBackgroundColor(m_backgroundColor);
}

void Label::setNumberOfLines(int lines)
{
    m_numberOfLines = std::max(0, lines);
    setWordWrap(m_numberOfLines != 1);
    updateGeometry();
    update();
}

int Label::heightForLines(int lines) const
{
    const QMargins margins = contentsMargins();
    return WrappedText::heightForLines(font(), lines) + margins.top() + margins.bottom();
}

QSize Label::sizeHint() const
{
    const QMargins margins = contentsMargins();
    if (m_numberOfLines != 1) {
        const int width = QLabel::sizeHint().width();
        return QSize(width, heightForWidth(width));
    }
    return QSize(WrappedText::lineWidth(text(), font()) + margins.left() + margins.right(),
                 heightForLines(1));
}

QSize Label::minimumSizeHint() const
{
    if (m_numberOfLines == 1)
        return QSize(0, heightForLines(1));
    return QLabel::minimumSizeHint();
}

int Label::heightForWidth(int width) const
{
    if (m_numberOfLines == 1 || text().isEmpty())
        return QLabel::heightForWidth(width);
    const QMargins margins = contentsMargins();
    const int inner = std::max(1, width - margins.left() - margins.right());
    // The lines the label would show at that width: all of them, or up to its line limit.
    const auto layout = WrappedText::wrap(text(), font(), inner, m_numberOfLines);
    qsizetype count = layout->lines().size();
    if (m_numberOfLines > 0)
        count = std::min<qsizetype>(count, m_numberOfLines);
    return heightForLines(int(std::max<qsizetype>(1, count)));
}

QString Label::displayedText() const
{
    return displayedLines().join(QLatin1Char('\n'));
}

QStringList Label::displayedLines() const
{
    const QString full = text();
    const QRect area = contentsRect();
    if (full.isEmpty() || area.width() <= 0)
        return {};
    if (m_numberOfLines == 1)
        return {WrappedText::elided(full, font(), area.width())};
    // Wrap at word boundaries (anywhere in a word longer than the line), keep the lines that the
    // number of lines and the height allow, and cut the last one off with "…" when text remains.
    int maxLines = WrappedText::linesIn(font(), area.height());
    if (m_numberOfLines > 0)
        maxLines = std::min(maxLines, m_numberOfLines);
    // Only the lines that can be shown are laid out (the label of a line limit or a height that holds
    // a few lines costs those lines, however long its text).
    const auto layout = WrappedText::wrap(full, font(), area.width(), maxLines);
    const qsizetype count = std::min<qsizetype>(maxLines, layout->lines().size());
    QStringList lines;
    for (qsizetype i = 0; i < count; ++i)
        lines << layout->lineText(i);
    if (count > 0 && layout->hasTextAfter(count - 1)) {
        // The text of the last line shown and of the two after it (when laid out): more than the line
        // can show, however long the text.
        const QList<WrappedText::Line> &laidOut = layout->lines();
        const WrappedText::Line &end = laidOut.at(std::min<qsizetype>(count + 1, laidOut.size() - 1));
        const qsizetype start = laidOut.at(count - 1).start;
        QString rest = layout->text().mid(start, end.start + end.length - start);
        const qsizetype lineBreak = rest.indexOf(QChar::LineSeparator);
        if (lineBreak >= 0) { // the line ends at a line break: its own text, then "…"
            rest.truncate(lineBreak);
            while (!rest.isEmpty() && rest.back().isSpace())
                rest.chop(1);
            rest += QChar(0x2026);
        }
        lines.last() = QFontMetricsF(font()).elidedText(rest, Qt::ElideRight, area.width());
    }
    return lines;
}

void Label::paintEvent(QPaintEvent *event)
{
    if (m_cornerRadius > 0 && m_backgroundColor.isValid() && m_backgroundColor.alpha() > 0) {
        QPainter background(this);
        background.setRenderHint(QPainter::Antialiasing);
        background.setPen(Qt::NoPen);
        background.setBrush(m_backgroundColor);
        background.drawRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    }
    if (text().isEmpty()) {
        QLabel::paintEvent(event); // a picture, or nothing
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QStringList lines = displayedLines();
    if (lines.size() <= kLinesDrawnWhole) {
        style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                              lines.join(QLatin1Char('\n')), foregroundRole());
        return;
    }
    // A long text: only its lines in the part to paint, one line spacing apart (as it was measured).
    const QRect area = contentsRect();
    const QFontMetricsF metrics(font());
    const qreal pitch = std::max<qreal>(1, metrics.lineSpacing());
    const qreal total = lines.size() * pitch;
    qreal top = area.top();
    if (alignment() & Qt::AlignVCenter)
        top += (area.height() - total) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += area.height() - total;
    const qsizetype first = std::clamp<qsizetype>(qsizetype(std::floor((event->rect().top() - top) / pitch)),
                                                  0, lines.size() - 1);
    const qsizetype last = std::clamp<qsizetype>(qsizetype(std::ceil((event->rect().bottom() - top) / pitch)),
                                                 0, lines.size() - 1);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    for (qsizetype i = first; i <= last; ++i) {
        const QString &line = lines.at(i);
        qreal x = area.left();
        if (alignment() & Qt::AlignRight)
            x = area.right() + 1 - metrics.horizontalAdvance(line);
        else if (alignment() & Qt::AlignHCenter)
            x = area.left() + (area.width() - metrics.horizontalAdvance(line)) / 2;
        painter.drawText(QPointF(x, top + i * pitch + metrics.ascent()), line);
    }
}
