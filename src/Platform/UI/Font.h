#pragma once

#include <QFont>

// Fonts in logical pixels (1 point of the layouts = 1 pixel), in the application's family.
namespace Font {
QFont system(int pixelSize, QFont::Weight weight = QFont::Normal);
inline QFont bold(int pixelSize)
{
    return system(pixelSize, QFont::Bold);
}
// The font at its own pixel size, or smaller (down to 9 px), so that the text fits the width on one
// line: a title that shrinks to fit its box instead of being cut off.
QFont fitting(const QFont &font, const QString &text, qreal width);
} // namespace Font
