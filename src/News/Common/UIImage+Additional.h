#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>

// Generated pictures: solid colours, a dashed outline, the menu and back icons.
namespace Pictures {
// A picture of size (scale 1) filled with the colour; an empty size gives a null image.
QImage imageWithColor(const QColor &color, const QSizeF &size);
// A 1 x 1 picture of the colour from a process-wide cache (bounded), so equal colours give the same
// picture (equal cacheKey()) while it is cached.
QImage imageWithColor(const QColor &color);
// Transparent, at the screen's scale, with its whole outline stroked 2 pt wide in RGB(215,214,219),
// dashes of 5 on and 5 off starting 3 pt into the pattern.
QImage dashesImageWithSize(const QSizeF &size);
// The picture redrawn into size (scale 1), distorted when the aspect differs.
QImage scaleToSize(const QImage &image, const QSizeF &size);
// 20 x 20 at the screen's scale: three white lines 3 pt thick at y 1.5, 10 and 18.5.
QImage menuImage();
// 40 x 40 at the screen's scale: a chevron pointing left and a circle of radius 17, in the colour.
QImage popImageWithColor(const QColor &color);
// 40 x 40 at the screen's scale, transparent: a cross of two antialiased lines 2 pt wide with round
// caps, in the colour, from (from, from) to (to, to) and from (to, from) to (from, to).
QImage crossImage(const QColor &color, qreal from, qreal to);
} // namespace Pictures
