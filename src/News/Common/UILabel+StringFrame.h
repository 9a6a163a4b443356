#pragma once

#include <QSizeF>

class QLabel;

// Measuring a label's text.
namespace Text {
// The size of the label's text drawn in the label's font within size: lines wrap at the width, each
// line is as tall as the font's line spacing (leading included), and lines that do not fit in the
// height are left out (at least one line is measured). A label without text gives (0, 0).
QSizeF boundingRectWithSize(const QLabel *label, const QSizeF &size);
} // namespace Text
