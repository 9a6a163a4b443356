/*
 * Draws a pixmap in its bounds according to the content mode, over an optional background, inside
 * an optional rounded clip and under an optional border, fading a new picture in. Pictures given
 * by address load through ImageLoader. The load waits until the view has a non-empty size, and for
 * scaling modes it asks for the view's device-pixel size. m_loadToken is nonzero while a request
 * runs, and m_loadCover records the size asked for. When the view later grows past that size, the
 * picture is requested again and swapped in without a fade.
 */
#include "ImageView.h"

#include "UI/Animation.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <utility>

ImageView::ImageView(QWidget *parent) : QWidget(parent) {}

// Takes the picture's device-independent size as the view's first size.
ImageView::ImageView(const QPixmap &image, QWidget *parent) : QWidget(parent), m_image(image)
{
    if (!image.isNull())
        resize(image.deviceIndependentSize().toSize());
}

void ImageView::setImage(const QImage &image)
{
    setImage(QPixmap::fromImage(image));
}

void ImageView::setImage(const QPixmap &image)
{
    // Clearing the address keeps reloadIfTooSmall() from replacing a picture set directly.
    cancelCurrentImageLoad();
    m_imageURL.clear();
    showImage(image);
}

void ImageView::setImageWithURL(const QString &address, const QPixmap &placeholder,
                                ImageLoader::Options options, ImageLoader::Progress progress,
                                ImageLoader::Completion completed)
{
    // Cancels first, so the earlier request and its callbacks can no longer touch this view. The
    // new callbacks wait here until startLoad().
    cancelCurrentImageLoad();
    m_imageURL = address;
    m_loadOptions = options;
    showImage(placeholder);
    m_waitingProgress = std::move(progress);
    m_waitingCompleted = std::move(completed);
    m_waitsForRoom = true;
    if (!hasNoRoom())
        startLoad();
}

bool ImageView::hasNoRoom() const
{
    // Only a size set explicitly and empty counts. A view never resized is treated as having room,
    // and loads the whole picture.
    return testAttribute(Qt::WA_Resized) && size().isEmpty();
}

void ImageView::startLoad()
{
    m_waitsForRoom = false;
    m_loadCover = coverSize();
    // The view is the request's context: destroying the view cancels it.
    m_loadToken = ImageLoader::shared()->load(
        m_imageURL, m_loadOptions, std::exchange(m_waitingProgress, {}),
        [this, completed = std::exchange(m_waitingCompleted, {})](const QImage &image, const QUrl &url,
                                                                  ImageLoader::CacheType cacheType) {
            // Cleared before completed runs, so the callback sees no load running and may start
            // another.
            m_loadToken = 0;
            if (!image.isNull())
                showImage(QPixmap::fromImage(image));
            // completed may destroy the view; the QPointer tells whether it is still there.
            const QPointer<ImageView> self = this;
            if (completed)
                completed(image, url, cacheType);
            // The view may have grown while the picture was on its way.
            if (self && !image.isNull())
                reloadIfTooSmall();
        },
        this, m_loadCover);
}

bool ImageView::decodesForCover() const
{
    // Center and Top draw the picture at its own size, so a decode at the view's size would change
    // what they show.
    return m_decodesAtViewSize && m_contentMode != Center && m_contentMode != Top;
}

QSize ImageView::coverSize() const
{
    // A view never given a size has none to go by yet: the whole picture.
    if (!decodesForCover() || !testAttribute(Qt::WA_Resized))
        return {};
    // A 101 x 61 view at ratio 1.25 asks for qCeil(126.25) x qCeil(76.25) = 127 x 77 pixels.
    const qreal ratio = devicePixelRatioF();
    const QSize cover(qCeil(width() * ratio), qCeil(height() * ratio));
    return cover.isEmpty() ? QSize() : cover;
}

void ImageView::reloadIfTooSmall()
{
    // Nothing to grow without an address, with a load still running, with nothing shown, or when
    // the picture was already asked for whole.
    if (m_imageURL.isEmpty() || m_loadToken != 0 || m_image.isNull() || m_loadCover.isEmpty())
        return;
    // The picture shown was decoded for m_loadCover: it is asked for again, whole when the view no
    // longer scales it, or for the new cover when the view has been laid out larger since.
    QSize cover;
    // When the view no longer decodes for a cover, cover stays empty and the whole picture is
    // requested. Otherwise it reloads only when the cover has grown on some axis: loaded at 150 x
    // 90, a cover of 150 x 120 reloads, and 140 x 90 does not.
    if (decodesForCover()) {
        cover = coverSize();
        if (cover.isEmpty() ||
            (cover.width() <= m_loadCover.width() && cover.height() <= m_loadCover.height()))
            return;
    }
    m_loadCover = cover;
    // The smaller picture stays on screen until the larger one replaces it, without a new fade.
    m_loadToken = ImageLoader::shared()->load(
        m_imageURL, m_loadOptions, {},
        [this](const QImage &image, const QUrl &, ImageLoader::CacheType) {
            m_loadToken = 0;
            if (image.isNull())
                return;
            // Set directly rather than through showImage(), so no fade runs, then checked again in
            // case the view grew during this load.
            m_image = QPixmap::fromImage(image);
            updateGeometry();
            update();
            reloadIfTooSmall();
        },
        this, m_loadCover);
}

void ImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The first resize that gives room starts the load setApageWithURL held back; later resizes
    // may ask for a larger picture.
    if (m_waitsForRoom && !hasNoRoom())
        startLoad();
    else
        reloadIfTooSmall();
}

void ImageView::cancelCurrentImageLoad()
{
    // The callbacks are dropped too, so an abandoned request never reports to its caller.
    m_waitsForRoom = false;
    m_waitingProgress = {};
    m_waitingCompleted = {};
    if (m_loadToken != 0)
        ImageLoader::shared()->cancel(m_loadToken);
    m_loadToken = 0;
}

bool ImageView::isLoadingImage() const
{
    return m_loadToken != 0 && ImageLoader::shared()->isPending(m_loadToken);
}

void ImageView::showImage(const QPixmap &image)
{
    m_image = image;
    // A fade still running for the previous picture stops, and the new one starts either fully
    // shown or from transparent.
    if (m_fade)
        m_fade->stop();
    m_imageOpacity = 1.0;
    if (m_fadeInMs > 0 && !image.isNull()) {
        m_imageOpacity = 0.0;
        m_fade = Animation::animate(
            m_fadeInMs, 0, Animation::Linear,
            [this](qreal progress) {
                m_imageOpacity = progress;
                update();
            },
            {}, this);
    }
    updateGeometry();
    update();
}

void ImageView::setContentMode(ContentMode mode)
{
    m_contentMode = mode;
    update();
    reloadIfTooSmall();
}

void ImageView::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void ImageView::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

void ImageView::setBorder(qreal width, const QColor &color)
{
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

QSize ImageView::sizeHint() const
{
    return m_image.isNull() ? QSize() : m_image.deviceIndependentSize().toSize();
}

QRectF ImageView::imageRect() const
{
    const QRectF bounds = rect();
    if (m_image.isNull())
        return {};
    const QSizeF size = m_image.deviceIndependentSize();
    switch (m_contentMode) {
    case ScaleToFill:
        return bounds;
    case ScaleAspectFit:
    case ScaleAspectFill: {
        // A 200 x 100 picture in a 100 x 100 view becomes 100 x 50 at y = 25 when fitted. When
        // filled it becomes 200 x 100 at x = -50, and the paint clip cuts off the overflow.
        const QSizeF scaled =
            size.scaled(bounds.size(), m_contentMode == ScaleAspectFit ? Qt::KeepAspectRatio
                                                                       : Qt::KeepAspectRatioByExpanding);
        return QRectF(bounds.center().x() - scaled.width() / 2, bounds.center().y() - scaled.height() / 2,
                      scaled.width(), scaled.height());
    }
    case Center:
        return QRectF(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2,
                      size.width(), size.height());
    case Top:
        return QRectF(bounds.center().x() - size.width() / 2, bounds.top(), size.width(), size.height());
    }
    return bounds;
}

void ImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    // The clip keeps the background and a filled picture inside the bounds or the rounded corners.
    if (m_cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);
        painter.setClipPath(clip);
    } else {
        painter.setClipRect(bounds);
    }
    if (m_backgroundColor.isValid() && m_backgroundColor.alpha() > 0)
        painter.fillRect(bounds, m_backgroundColor);
    if (!m_image.isNull()) {
        painter.setOpacity(m_imageOpacity);
        painter.drawPixmap(imageRect(), m_image, QRectF(m_image.rect()));
        painter.setOpacity(1.0);
    }
    if (m_borderWidth > 0 && m_borderColor.isValid()) {
        // Unclipped, so the rounded clip does not shave the stroke. The stroke is inset by half
        // its width to lie inside the bounds, and with width 2 and radius 8 it is drawn at inset 1
        // with radius 7.
        painter.setClipping(false);
        QPen pen(m_borderColor, m_borderWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const qreal inset = m_borderWidth / 2;
        const QRectF edge = bounds.adjusted(inset, inset, -inset, -inset);
        if (m_cornerRadius > 0)
            painter.drawRoundedRect(edge, std::max<qreal>(0, m_cornerRadius - inset),
                                    std::max<qreal>(0, m_cornerRadius - inset));
        else
            painter.drawRect(edge);
    }
}
