#pragma once

#include <QColor>
#include <QString>

// Colours from hexadecimal text, as the portal sends them for tags.
namespace HexColor {
// "RRGGBB", optionally after "#" or "0x"/"0X", white space around it ignored, any letter case. Text
// of another length, or with a character that is no hexadecimal digit, gives the clear colour
// (transparent black).
QColor colorWithHexString(const QString &text, qreal alpha = 1.0);
} // namespace HexColor
