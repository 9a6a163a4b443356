#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QSizeF>

// Redrawing pictures at another size or orientation.
namespace ImageResize {
// The picture redrawn into size; an empty picture or size gives a transparent picture of the size.
QImage imageWithImage(const QImage &image, const QSizeF &size);
// The picture redrawn at its size times proportion.
QImage scaleImage(const QImage &image, qreal proportion);
// The picture turned upright: transformation is how it is stored (as a picture file's orientation tag
// says); the picture itself when there is none.
QImage fixOrientation(const QImage &image, QImageIOHandler::Transformations transformation);
} // namespace ImageResize
