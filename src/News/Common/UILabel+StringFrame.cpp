#include "UILabel+StringFrame.h"

#include "UI/WrappedText.h"

#include <QFontMetricsF>
#include <QLabel>

#include <algorithm>

namespace {
// A height of this many lines or more counts as no limit.
constexpr qreal kWholeTextLines = 100000;
} // namespace

QSizeF Text::boundingRectWithSize(const QLabel *label, const QSizeF &size)
{
    if (!label || label->text().isEmpty())
        return QSizeF(0, 0);
    const QFont font = label->font();
    const qreal lineHeight = QFontMetricsF(font).lineSpacing();
    // Only the lines the height can hold are laid out (a height of more lines than any text has lays
    // the whole text out).
    const qreal fitting = lineHeight > 0 ? size.height() / lineHeight : 0;
    const int maxLines = fitting < kWholeTextLines ? int(fitting) + 1 : 0;
    const auto layout = WrappedText::wrap(label->text(), font, size.width(), maxLines);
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
