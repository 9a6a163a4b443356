/*
 * Hands out the five fixed colours, colours from 0–255 components, and a random pick that never
 * repeats the last one.
 */
#include "UIColor+CustomColors.h"

#include <QRandomGenerator>

#include <algorithm>

QColor CustomColors::customGrayColor()
{
    return QColor(84, 84, 84);
}

QColor CustomColors::customRedColor()
{
    return QColor(231, 76, 60);
}

QColor CustomColors::customYellowColor()
{
    return QColor(241, 196, 15);
}

QColor CustomColors::customGreenColor()
{
    return QColor(46, 204, 113);
}

QColor CustomColors::customBlueColor()
{
    return QColor(52, 152, 219);
}

QColor CustomColors::colorWithRed(unsigned red, unsigned green, unsigned blue)
{
    // Components are clamped, so colorWithRed(300, 10, 0) gives (255, 10, 0).
    return QColor(int(std::min(red, 255u)), int(std::min(green, 255u)), int(std::min(blue, 255u)));
}

QColor CustomColors::randomCustomColor()
{
    // Starts at -1, so the first draw accepts any value; later draws repeat until they differ from
    // the previous one.
    static int previous = -1;
    int draw = previous;
    while (draw == previous)
        draw = int(QRandomGenerator::global()->bounded(5));
    previous = draw;
    // The draw's order differs from the order the colours are declared in.
    switch (draw) {
    case 0:
        return customRedColor();
    case 1:
        return customBlueColor();
    case 2:
        return customGrayColor();
    case 3:
        return customGreenColor();
    default:
        return customYellowColor();
    }
}
