#include "Font.h"

#include <QFontMetricsF>
#include <QGuiApplication>

QFont Font::system(int pixelSize, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont Font::fitting(const QFont &font, const QString &text, qreal width)
{
    QFont fitted = font;
    for (int size = font.pixelSize(); size > 8; --size) {
        fitted.setPixelSize(size);
        if (QFontMetricsF(fitted).horizontalAdvance(text) <= width)
            break;
    }
    return fitted;
}
