/*
 * Scales pictures into a target size and paints them onto a transparent canvas of that size.
 * fitSize() and fillRect() work out the rectangle the picture takes, and drawInto() paints the
 * picture into that rectangle. The view variants use the widget's size, or an empty size for a
 * null widget, which gives a null image.
 */
#include "JVImageHelper.h"

#include "UIImage+Helper.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

QSizeF JVImageHelper::fitSize(const QSizeF &size, const QSizeF &box)
{
    QSizeF result = size;
    // Example: a 400x200 picture in a 100x100 box is too tall, so it is scaled by 0.5 to 200x100.
    // It is then at least as wide as the box, so it is scaled by 0.5 again to 100x50. The height
    // test is strict while the width test includes equality.
    if (result.height() != 0 && result.height() > box.height())
        result *= box.height() / result.height();
    if (result.width() != 0 && result.width() >= box.width())
        result *= box.width() / result.width();
    return result;
}

QImage JVImageHelper::drawInto(const QImage &image, const QSizeF &size, const QRectF &target)
{
    const QSize pixels = size.toSize();
    // An empty size gives a null image, not a canvas; an empty target still gives a transparent
    // canvas.
    if (pixels.isEmpty())
        return {};
    QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
    // The new QImage's pixels are undefined until filled, so the uncovered area has to be cleared
    // first.
    canvas.fill(Qt::transparent);
    if (!image.isNull() && !target.isEmpty()) {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
    }
    return canvas;
}

QImage JVImageHelper::imageFitInSize(const QImage &image, const QSizeF &size)
{
    const QSizeF fitted = fitSize(QSizeF(image.size()), size);
    const QPointF origin((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2);
    return drawInto(image, size, QRectF(origin, fitted));
}

QImage JVImageHelper::imageCenterInSize(const QImage &image, const QSizeF &size)
{
    const QSizeF own(image.size());
    // A picture larger than size gets a negative origin, so it is cropped equally on both sides.
    const QPointF origin((size.width() - own.width()) / 2, (size.height() - own.height()) / 2);
    return drawInto(image, size, QRectF(origin, own));
}

QRectF JVImageHelper::fillRect(const QSizeF &pictureSize, const QSizeF &size)
{
    if (pictureSize.width() <= 0 || pictureSize.height() <= 0)
        return {};
    // Example: a 200x100 picture in 100x100 gives scale max(0.5, 1) = 1, so 200x100 at origin
    // (-50, 0).
    const qreal scale = std::max(size.width() / pictureSize.width(), size.height() / pictureSize.height());
    const QSizeF scaled = pictureSize * scale;
    return QRectF(QPointF((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2),
                  scaled);
}

QImage JVImageHelper::imageFillSize(const QImage &image, const QSizeF &size)
{
    return drawInto(image, size, fillRect(QSizeF(image.size()), size));
}

QImage JVImageHelper::imageFitInView(const QImage &image, const QWidget *view)
{
    return imageFitInSize(image, view ? QSizeF(view->size()) : QSizeF());
}

QImage JVImageHelper::imageCenterInView(const QImage &image, const QWidget *view)
{
    return imageCenterInSize(image, view ? QSizeF(view->size()) : QSizeF());
}

QImage JVImageHelper::imageFillView(const QImage &image, const QWidget *view)
{
    return imageFillSize(image, view ? QSizeF(view->size()) : QSizeF());
}

QImage JVImageHelper::imageFromView(QWidget *view)
{
    // A view with an empty size is not grabbed; a null image comes back.
    if (!view || view->size().isEmpty())
        return {};
    return view->grab().toImage();
}

QImage JVImageHelper::unrotateImage(const QImage &image, QImageIOHandler::Transformations transformation)
{
    // Without a transformation the same image is returned and ImageResize is not called.
    if (transformation == QImageIOHandler::TransformationNone)
        return image;
    return doUnrotateImage(image, transformation);
}

QImage JVImageHelper::doUnrotateImage(const QImage &image, QImageIOHandler::Transformations transformation)
{
    return ImageResize::fixOrientation(image, transformation);
}
