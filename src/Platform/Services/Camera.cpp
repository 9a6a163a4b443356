/*
 * Crops a picture to its largest centred square.
 */
#include "Camera.h"

#include <algorithm>

QImage Camera::squareCropped(const QImage &picture)
{
    if (picture.isNull())
        return picture;
    const int side = std::min(picture.width(), picture.height());
    // For example, 400×300 gives a side of 300, copied from (50, 0).
    return picture.copy((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
}
