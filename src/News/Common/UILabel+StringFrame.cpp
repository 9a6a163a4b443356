#include "UILabel+StringFrame.h"

#include "UI/WrappedText.h"

#include <QFontMetricsF>
#include <QLabel>

#include <algorithm>

QSizeF Text::boundingRectWithSize(const QLabel *label, const QSizeF &size)
{
    if (!label || label->text().isEmpty())
        return QSizeF(0, 0);
    const QFont font = label->font();
    const qreal lineHeight = QFontMetricsF(font).lineSpacing();
    const auto layout = WrappedText::wrap(label->text(), font, size.width());
    qreal width = 0;
    qreal height = 0;
    for (const WrappedText::Line &line : layout->lines()) {
        if (height > 0 && height + lineHeight > size.height())
            break; // the last visible line was reached
        width = std::max(width, line.naturalWidth);
        height += lineHeight;
    }
    return QSizeF(std::min(width, size.width()), height);
}
