#include "UILabel+StringFrame.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QTextLayout>

#include <algorithm>

QSizeF Text::boundingRectWithSize(const QLabel *label, const QSizeF &size)
{
    if (!label || label->text().isEmpty())
        return QSizeF(0, 0);
    QString text = label->text();
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QFont font = label->font();
    const qreal lineHeight = QFontMetricsF(font).lineSpacing();

    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal width = 0;
    qreal height = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(size.width());
        if (height > 0 && height + lineHeight > size.height())
            break; // the last visible line was reached
        width = std::max(width, line.naturalTextWidth());
        height += lineHeight;
    }
    layout.endLayout();
    return QSizeF(std::min(width, size.width()), height);
}
