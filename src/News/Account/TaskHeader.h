#pragma once

#include <QPixmap>
#include <QString>

class Label;

// The header picture of the points screens (the earn-points screen and the QB page), drawn for three
// screen widths: 320 pt ("task_header_320", 151 pt high), 375 pt (177 pt) and 414 pt (195 pt).
namespace TaskHeader {

struct Picture
{
    QString resource; // empty: no picture
    int height = 0;   // in points
};

// The picture drawn for exactly this width; none for any other width.
Picture forWidth(int width);
// The picture for any width: the one drawn for the nearest of the three widths, with its height
// scaled to this width (same proportions).
Picture nearestForWidth(int width);
// The picture's pixels for a width x height area at the application's scale (empty for no picture).
QPixmap pixmap(const Picture &picture, int width);

// The navigation title of the points screens (the mine tab, the earn-points screen and the QB page):
// "赛迅 +", white, bold 20 pt, centred in 200 x 30.
Label *makeTitleView();

} // namespace TaskHeader
