/*
 * Parses six hex digits into an RGB colour with the given alpha, returning transparent black on
 * malformed text.
 */
#include "UIColor+HexColor.h"

#include <algorithm>

QColor HexColor::colorWithHexString(const QString &text, qreal alpha)
{
    QString hex = text.trimmed().toUpper();
    // Checked before stripping the prefix; the length after stripping is checked again below.
    if (hex.size() < 6)
        return QColor(0, 0, 0, 0);
    if (hex.startsWith(QLatin1String("0X")))
        hex.remove(0, 2);
    if (hex.startsWith(QLatin1Char('#')))
        hex.remove(0, 1);
    if (hex.size() != 6)
        return QColor(0, 0, 0, 0);
    static const QString digits = QStringLiteral("0123456789ABCDEF");
    int components[3] = {0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        const qsizetype digit = digits.indexOf(hex.at(i));
        if (digit < 0)
            return QColor(0, 0, 0, 0);
        // Two digits make each component: "1A" gives 1, then 1·16 + 10 = 26.
        components[i / 2] = components[i / 2] * 16 + int(digit);
    }
    QColor color(components[0], components[1], components[2]);
    // Alpha is clamped, so 1.5 becomes fully opaque.
    color.setAlphaF(float(std::clamp<qreal>(alpha, 0, 1)));
    return color;
}
