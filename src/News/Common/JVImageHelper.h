#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QSizeF>

class QWidget;

// Picture geometry: fitting, centring and filling a picture into a size, and snapshots of views.
// Pictures made here are transparent where the picture does not cover them; a picture without
// pixels gives a transparent picture of the size asked for.
class JVImageHelper
{
public:
    JVImageHelper() = delete;

    // s scaled (aspect kept) so that it is no taller than box, then no wider when it is at least as
    // wide as box. Zero sides are left alone.
    static QSizeF fitSize(const QSizeF &size, const QSizeF &box);
    // The picture drawn at fitSize() of its size, centred in size.
    static QImage imageFitInSize(const QImage &image, const QSizeF &size);
    // The picture drawn at its own size, centred in size (cropped or padded).
    static QImage imageCenterInSize(const QImage &image, const QSizeF &size);
    // The picture scaled by max(W / width, H / height) and centred: it fills size and the overflow is
    // cut off evenly on both sides.
    static QImage imageFillSize(const QImage &image, const QSizeF &size);
    static QImage imageFitInView(const QImage &image, const QWidget *view);
    static QImage imageCenterInView(const QImage &image, const QWidget *view);
    static QImage imageFillView(const QImage &image, const QWidget *view);
    // The view drawn into a picture of its size.
    static QImage imageFromView(QWidget *view);
    // The picture upright (see ImageResize::fixOrientation).
    static QImage unrotateImage(const QImage &image, QImageIOHandler::Transformations transformation);
    static QImage doUnrotateImage(const QImage &image, QImageIOHandler::Transformations transformation);

    // Where a picture of pictureSize is drawn by imageFillSize() into size.
    static QRectF fillRect(const QSizeF &pictureSize, const QSizeF &size);

private:
    static QImage drawInto(const QImage &image, const QSizeF &size, const QRectF &target);
};
