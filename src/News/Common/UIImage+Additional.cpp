/*
 * Draws small pictures in code on transparent premultiplied-ARGB canvases and keeps one-pixel
 * colour swatches in a cache. canvas() allocates the pixel buffer for a size in points times a
 * scale and stores that scale as the device pixel ratio, so the painters in the icon functions
 * work in points whatever the screen. Solid colours use scale 1, while the dashed outline, menu,
 * back and cross icons use the application's ratio.
 */
#include "UIImage+Additional.h"

#include <QCache>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace {
qreal screenScale()
{
    // Without an application object the scale falls back to 1.
    return qApp ? qApp->devicePixelRatio() : 1.0;
}

// A transparent picture of size points at scale, with a painter in points.
QImage canvas(const QSizeF &size, qreal scale)
{
    // Example: 20 x 20 points at scale 2 give 40 x 40 pixels; a size that rounds to no pixels
    // gives a null image, which callers test or pass on.
    const QSize pixels = (size * scale).toSize();
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, a QPainter on this image takes coordinates in points, so the drawing
    // code below does not depend on the scale.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}
} // namespace

QImage Pictures::imageWithColor(const QColor &color, const QSizeF &size)
{
    QImage image = canvas(size, 1.0);
    if (!image.isNull())
        image.fill(color);
    return image;
}

QImage Pictures::imageWithColor(const QColor &color)
{
    // The default cost of each entry is 1, so up to 256 colours stay cached, the least recently
    // used being dropped first.
    static QCache<QRgb, QImage> cache(256);
    const QRgb key = color.rgba();
    if (const QImage *found = cache.object(key))
        return *found;
    const QImage image = imageWithColor(color, QSizeF(1, 1));
    // The cache owns the heap copy; the returned QImage shares its data, which is why equal
    // colours give equal cacheKey() values.
    cache.insert(key, new QImage(image));
    return image;
}

QImage Pictures::dashesImageWithSize(const QSizeF &size)
{
    QImage image = canvas(size, screenScale());
    if (image.isNull())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(215, 214, 219), 2);
    pen.setCapStyle(Qt::FlatCap);
    // Qt counts dash lengths in pen widths.
    pen.setDashPattern({2.5, 2.5});
    pen.setDashOffset(1.5);
    painter.setPen(pen);
    // The stroke is centred on the rectangle's edge, so half of the 2-pt line falls outside the
    // canvas and is clipped, leaving 1 pt visible on each side.
    painter.drawRect(QRectF(QPointF(0, 0), size));
    return image;
}

QImage Pictures::scaleToSize(const QImage &image, const QSizeF &size)
{
    // Example: a size of 0.4 x 0.4 rounds to 0 x 0, and the transparent picture of that size is
    // itself a null image.
    if (image.isNull() || size.toSize().isEmpty())
        return imageWithColor(Qt::transparent, size);
    return image.scaled(size.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage Pictures::menuImage()
{
    QImage image = canvas(QSizeF(20, 20), screenScale());
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::FlatCap));
    // With a 3-pt pen, the lines at 1.5 and 18.5 cover 0 to 3 and 17 to 20, touching the canvas's
    // top and bottom edges exactly.
    for (const qreal y : {1.5, 10.0, 18.5})
        painter.drawLine(QPointF(0, y), QPointF(20, y));
    return image;
}

QImage Pictures::popImageWithColor(const QColor &color)
{
    QImage image = canvas(QSizeF(40, 40), screenScale());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 3));
    QPainterPath chevron;
    // The chevron's tip is at (14.5, 20) and its arms end at x 25.5; the circle of radius 17 drawn
    // with a 1-pt pen spans 2.5 to 37.5, inside the 40-pt canvas.
    chevron.moveTo(25.5, 10.5);
    chevron.lineTo(14.5, 20);
    chevron.lineTo(25.5, 29.5);
    painter.drawPath(chevron);
    painter.setPen(QPen(color, 1));
    painter.drawEllipse(QPointF(20, 20), 17, 17);
    return image;
}

QImage Pictures::crossImage(const QColor &color, qreal from, qreal to)
{
    QImage image = canvas(QSizeF(40, 40), screenScale());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // The cross is centred on the canvas only when from + to is 40; for example, 12 and 28 give
    // arms 16 pt wide around (20, 20).
    painter.drawLine(QPointF(from, from), QPointF(to, to));
    painter.drawLine(QPointF(to, from), QPointF(from, to));
    return image;
}
