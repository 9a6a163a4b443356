#pragma once

#include <QFont>

// Fonts in logical pixels (1 point of the layouts = 1 pixel), in the application's family.
namespace Font {
QFont system(int pixelSize, QFont::Weight weight = QFont::Normal);
inline QFont bold(int pixelSize)
{
    return system(pixelSize, QFont::Bold);
}
// The system font of the largest size from `largest` down to `smallest` in which `text` fits on one line
// within `width` (the smallest size when none does).
QFont fitting(const QString &text, qreal width, int largest, int smallest = 9,
              QFont::Weight weight = QFont::Normal);
} // namespace Font
