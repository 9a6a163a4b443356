#include "Font.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>

QFont Font::system(int pixelSize, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont Font::fitting(const QString &text, qreal width, int largest, int smallest, QFont::Weight weight)
{
    QFont font = system(largest, weight);
    for (int size = largest; size > smallest; --size) {
        font.setPixelSize(size);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width)
            return font;
    }
    font.setPixelSize(std::min(largest, smallest));
    return font;
}
