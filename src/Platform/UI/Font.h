#pragma once

#include <QFont>

// Fonts in logical pixels (1 point of the layouts = 1 pixel), in the application's family.
namespace Font {
QFont system(int pixelSize, QFont::Weight weight = QFont::Normal);
inline QFont bold(int pixelSize)
{
    return system(pixelSize, QFont::Bold);
}
} // namespace Font
