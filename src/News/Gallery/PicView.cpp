/*
 * Wraps one image view in a zooming scroll view and turns raw mouse events into taps, single taps,
 * long presses and double taps. bindData centres a progress ring, starts the download, and on
 * completion deletes the ring and fades the picture in; hasImage depends on the ring being gone.
 * Press, move and release share m_tapCandidate and the two pending Scheduler ids. A press arms the
 * long-press timer, which a move past kDragThreshold or a release cancels. A qualifying release
 * emits tapped() and schedules singleTapped(), which a double click cancels.
 */
#include "PicView.h"

#include "Foundation/Scheduler.h"
#include "Network/ImageLoader.h"
#include "UI/Animation.h"
#include "UI/ImageView.h"
#include "UI/RingProgressView.h"

#include <QApplication>
#include <QMouseEvent>

PicView::PicView(QWidget *parent) : ScrollView(parent)
{
    // Scale 1.0 is the fitted picture; isZoomed compares against this minimum, so any larger scale
    // counts as zoomed.
    setMinimumZoomScale(1.0);
    setMaximumZoomScale(2.0);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setBounces(false);
    m_imageView = new ImageView;
    m_imageView->setContentMode(ImageView::ScaleAspectFit);
    // Zooming scales the view: the whole picture is kept for it.
    m_imageView->setDecodesAtViewSize(false);
    // Sized to the view at construction; resizeEvent refits it while unzoomed.
    addSubview(m_imageView, QRectF(0, 0, width(), height()));
    setViewForZooming(m_imageView);
    // Double clicks may reach the image view or the content view instead of this widget, so both
    // are filtered and routed to doubleTapped.
    m_imageView->installEventFilter(this);
    contentView()->installEventFilter(this);
}

bool PicView::hasImage() const
{
    // A live ring means the current download has not completed, so a picture shown meanwhile does
    // not count.
    return !m_imageView->image().isNull() && !m_ring;
}

void PicView::bindData(const QVariantMap &data)
{
    // Rebinding drops a ring left from an earlier download; when none is left the QPointer is null
    // and the delete does nothing.
    delete m_ring.data();
    m_ring = new RingProgressView(this);
    m_ring->setThicknessRatio(0.1);
    m_ring->setGeometry((width() - kRingSide) / 2, (height() - kRingSide) / 2, kRingSide, kRingSide);
    m_ring->show();
    // Progress reports that come after completion has deleted the ring find the copied QPointer
    // null and are ignored.
    QPointer<RingProgressView> ring = m_ring;
    m_imageView->setImageWithURL(
        data.value(QStringLiteral("url")).toString(), QPixmap(), ImageLoader::UseURLCache,
        [ring](qint64 received, qint64 expected) {
            if (ring)
                ring->setProgressOfBytes(received, expected, true);
        },
        [this](const QImage &, const QUrl &, ImageLoader::CacheType) {
            // A failed download leaves the page black; the ring goes all the same.
            delete m_ring.data();
            // Fades linearly from 0.3 to full opacity over kFadeInMs (200 ms).
            Animation::setOpacity(m_imageView, 0.3);
            Animation::animate(kFadeInMs, 0, Animation::Linear, {Animation::opacity(m_imageView, 1)}, {},
                               m_imageView);
        });
}

void PicView::handleDoubleTap(const QPointF &point)
{
    // With scales 1.0 to 2.0: at 1.0 or any partial zoom it goes through zoomToLocation; only at
    // 2.0 does it return, animated, to 1.0.
    if (zoomScale() < maximumZoomScale())
        zoomToLocation(point);
    else
        setZoomScale(minimumZoomScale(), true);
}

bool PicView::isZoomed() const
{
    return zoomScale() != minimumZoomScale();
}

void PicView::zoomToLocation(const QPointF &point)
{
    // From 1.0 it zooms in on the point; from a partial zoom it shows the whole view rectangle,
    // which zooms back out.
    if (!isZoomed())
        zoomToRect(zoomRectForScale(maximumZoomScale(), point), true);
    else
        zoomToRect(QRectF(0, 0, width(), height()), true);
}

QRectF PicView::zoomRectForScale(qreal scale, const QPointF &center) const
{
    // Example: a 400×600 view at scale 2 gives a 200×300 rectangle; centred on (100, 100) it
    // starts at (0, -50), and negative origins are passed on as they are.
    const qreal w = width() / scale;
    const qreal h = height() / scale;
    return {center.x() - w / 2, center.y() - h / 2, w, h};
}

void PicView::resizeEvent(QResizeEvent *event)
{
    ScrollView::resizeEvent(event);
    // Refitting only when unzoomed leaves a zoomed content frame untouched.
    if (!isZoomed())
        setContentFrame(m_imageView, QRectF(0, 0, width(), height()));
    if (m_ring)
        m_ring->move((width() - kRingSide) / 2, (height() - kRingSide) / 2);
}

bool PicView::eventFilter(QObject *watched, QEvent *event)
{
    // mapFromGlobal gives the point in this view's coordinates, whichever watched widget got the
    // event; returning true consumes it.
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            doubleTapped(mapFromGlobal(mouse->globalPosition()));
            return true;
        }
    }
    return ScrollView::eventFilter(watched, event);
}

void PicView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Other buttons keep the default handling.
    if (event->button() != Qt::LeftButton) {
        ScrollView::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    doubleTapped(mapFromGlobal(event->globalPosition()));
}

void PicView::doubleTapped(const QPointF &point)
{
    // The first click of a double tap is no single tap, nor is the release that ends it.
    cancelPendingTap();
    cancelPendingLongPress();
    // Clearing the candidate keeps the release after the double click from emitting tapped().
    m_tapCandidate = false;
    handleDoubleTap(point);
}

void PicView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Kept in global coordinates so moves are measured the same way whichever widget reports
        // them.
        m_pressPosition = event->globalPosition();
        m_tapCandidate = true;
        // A timer left from an earlier press is cancelled before a new one is armed.
        cancelPendingLongPress();
        m_pendingLongPress = Scheduler::after(
            kLongPressMs,
            [this] {
                // The release that ends a long press then emits no tap.
                m_pendingLongPress = 0;
                m_tapCandidate = false;
                emit longPressed();
            },
            this);
    }
    ScrollView::mousePressEvent(event);
}

void PicView::mouseMoveEvent(QMouseEvent *event)
{
    // Manhattan length: moving 3 px right and 4 px down counts as 7.
    if ((event->globalPosition() - m_pressPosition).manhattanLength() > kDragThreshold) {
        m_tapCandidate = false;
        cancelPendingLongPress();
    }
    ScrollView::mouseMoveEvent(event);
}

void PicView::mouseReleaseEvent(QMouseEvent *event)
{
    // Any release ends the wait for a long press.
    cancelPendingLongPress();
    if (event->button() == Qt::LeftButton && m_tapCandidate && !isDragging() &&
        rect().contains(mapFromGlobal(event->globalPosition()).toPoint())) {
        // A single tap still pending from an earlier click is replaced, so at most one
        // singleTapped is queued.
        cancelPendingTap();
        // singleTapped fires only if no double click cancels it within the platform's double-click
        // interval.
        m_pendingTap = Scheduler::after(
            QApplication::doubleClickInterval(),
            [this] {
                m_pendingTap = 0;
                emit singleTapped();
            },
            this);
        m_tapCandidate = false;
        // A tap may close the screen that holds this view.
        const QPointer<PicView> self = this;
        emit tapped();
        // If a tapped() handler deleted this view, no member may be touched; the event is accepted
        // and the method returns at once.
        if (!self) {
            event->accept();
            return;
        }
    }
    m_tapCandidate = false;
    ScrollView::mouseReleaseEvent(event);
}

void PicView::cancelPendingTap()
{
    // An id of 0 means nothing is pending.
    if (m_pendingTap)
        Scheduler::cancel(m_pendingTap);
    m_pendingTap = 0;
}

void PicView::cancelPendingLongPress()
{
    if (m_pendingLongPress)
        Scheduler::cancel(m_pendingLongPress);
    m_pendingLongPress = 0;
}
