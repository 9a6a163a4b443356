#include "Label.h"

#include "Font.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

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
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    setAutoFillBackground(color.isValid() && color.alpha() > 0);
}

void Label::setNumberOfLines(int lines)
{
    m_numberOfLines = std::max(0, lines);
    setWordWrap(m_numberOfLines != 1);
    updateGeometry();
    update();
}

QSize Label::sizeHint() const
{
    if (m_numberOfLines != 1)
        return QLabel::sizeHint();
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    return QSize(metrics.horizontalAdvance(text()) + margins.left() + margins.right(),
                 metrics.height() + margins.top() + margins.bottom());
}

QSize Label::minimumSizeHint() const
{
    if (m_numberOfLines == 1)
        return QSize(0, QFontMetrics(font()).height());
    return QLabel::minimumSizeHint();
}

void Label::paintEvent(QPaintEvent *event)
{
    if (m_numberOfLines == 0 || text().isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect area = contentsRect();
    const QFontMetrics metrics(font());
    QString shown;
    if (m_numberOfLines == 1) {
        QString line = text();
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        shown = metrics.elidedText(line, Qt::ElideRight, area.width());
    } else {
        // Wrap, keep the first n lines, cut the last one off with "…" when text remains.
        QTextLayout layout(text(), font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList lines;
        int lastStart = 0;
        int consumed = 0;
        while (lines.size() < m_numberOfLines) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(area.width());
            lastStart = line.textStart();
            consumed = line.textStart() + line.textLength();
            lines << text().mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        if (consumed < text().size() && !lines.isEmpty()) {
            QString rest = text().mid(lastStart);
            rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
            lines.last() = metrics.elidedText(rest, Qt::ElideRight, area.width());
        }
        shown = lines.join(QLatin1Char('\n'));
    }
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}
