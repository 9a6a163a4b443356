/*
 * Builds pixel-sized fonts from the application's font, and shrinks a font one pixel at a time
 * until a text fits a width.
 */
#include "Font.h"

#include "WrappedText.h"

#include <QApplication>
#include <QGuiApplication>

#include <algorithm>

void Font::useClientFamily()
{
    QFont font = QApplication::font();
    font.setFamilies({QString::fromLatin1(kClientFamily)});
    QApplication::setFont(font);
}

QFont Font::system(int pixelSize, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Measures each size from the font's own down to smallest + 1. With largest 20 and smallest 9,
// sizes 20 to 10 are measured, and 9 is returned untested when none of them fits.
QFont Font::fitting(const QFont &font, const QString &text, qreal width, int smallest)
{
    QFont fitted = font;
    const int largest = font.pixelSize();
    for (int size = largest; size > smallest; --size) {
        fitted.setPixelSize(size);
        if (WrappedText::advanceUpTo(text, fitted, width) <= width)
            return fitted;
    }
    fitted.setPixelSize(std::min(largest, smallest));
    return fitted;
}

QFont Font::fitting(const QString &text, qreal width, int largest, int smallest, QFont::Weight weight)
{
    return fitting(system(largest, weight), text, width, smallest);
}
