#pragma once

#include <QFont>

// Fonts in logical pixels (1 point of the layouts = 1 pixel), in the application's family.
namespace Font {
// The family every text of the client is drawn in: its Chinese texts and its Latin letters and digits
// alike, so that what is measured is what the reader sees.
inline constexpr const char *kClientFamily = "Noto Sans CJK SC";
// Makes the client's family the application's font (sizes are set per use, in pixels). Called once the
// application object exists: by the client at launch, and by the tests' support before any test runs,
// so every layout a test checks is laid out in the reader's font.
void useClientFamily();
QFont system(int pixelSize, QFont::Weight weight = QFont::Normal);
inline QFont bold(int pixelSize)
{
    return system(pixelSize, QFont::Bold);
}
// The font at its own pixel size, or smaller (down to `smallest` px), so that the text fits the width on
// one line: a title that shrinks to fit its box instead of being cut off. A long text is measured only
// as far as the width reaches.
QFont fitting(const QFont &font, const QString &text, qreal width, int smallest = 9);
// The system font of the largest size from `largest` down to `smallest` in which `text` fits on one line
// within `width` (the smallest size when none does).
QFont fitting(const QString &text, qreal width, int largest, int smallest = 9,
              QFont::Weight weight = QFont::Normal);
} // namespace Font
