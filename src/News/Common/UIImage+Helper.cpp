/*
 * Resizes and reorients QImages. Resizing hands off to scaleToSize, which stretches to the exact
 * size. fixOrientation applies the stored transformation flags one after another to a copy.
 */
#include "UIImage+Helper.h"

#include "UIImage+Additional.h"

QImage ImageResize::imageWithImage(const QImage &image, const QSizeF &size)
{
    return GeneratedImage::scaleToSize(image, size);
}

QImage ImageResize::scaleImage(const QImage &image, qreal proportion)
{
    // Example: a 100 x 50 picture with proportion 0.5 becomes 50 x 25; fractional results are
    // rounded when the size is turned into pixels.
    return imageWithImage(image, QSizeF(image.size()) * proportion);
}

QImage ImageResize::fixOrientation(const QImage &image, QImageIOHandler::Transformations transformation)
{
    if (transformation == QImageIOHandler::TransformationNone || image.isNull())
        return image;
    QImage upright = image;
    // Mirror first, then rotate: the order a picture file's orientation tag describes.
    if (transformation.testFlag(QImageIOHandler::TransformationMirror))
        upright = upright.mirrored(true, false);
    if (transformation.testFlag(QImageIOHandler::TransformationFlip))
        upright = upright.mirrored(false, true);
    // The rotation is applied last, after any mirroring or flipping, so a stored Rotate90 combined
    // with a mirror ends up as a mirrored picture turned 90 degrees.
    if (transformation.testFlag(QImageIOHandler::TransformationRotate90))
        upright = upright.transformed(QTransform().rotate(90));
    return upright;
}
