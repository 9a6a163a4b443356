#include "ScrollView.h"

#include "Foundation/Scheduler.h"
#include "UI/FirstDelivery.h"
#include "UI/InfiniteScrollingView.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal kEpsilon = ScrollPhysics::kEpsilon;
} // namespace

// The layer that holds the content children; it always covers the scroll view.
class ScrollView::ContentLayer : public QWidget
{
public:
    explicit ContentLayer(ScrollView *owner) : QWidget(owner), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!testAttribute(Qt::WA_OpaquePaintEvent))
            return;
        QPainter painter(this);
        m_owner->paintContentBackground(painter, event->rect());
    }

    void childEvent(QChildEvent *event) override
    {
        QWidget::childEvent(event);
        if (!event->child()->isWidgetType())
            return;
        auto *child = static_cast<QWidget *>(event->child());
        if (event->type() == QEvent::ChildAdded)
            m_owner->childAdded(child);
        else if (event->type() == QEvent::ChildRemoved)
            m_owner->childRemoved(child);
    }

private:
    ScrollView *m_owner;
};

// A thin rounded bar along the right or bottom edge while the user scrolls.
class ScrollIndicator : public QWidget
{
public:
    explicit ScrollIndicator(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 90));
        const qreal r = std::min(width(), height()) / 2.0;
        painter.drawRoundedRect(QRectF(rect()), r, r);
    }
};

// Drives the scroll view's motion (deceleration, bounce, animated offset and zoom) from the
// animation clock, which is the virtual clock in tests.
//
// An observer may delete the view from a notification sent during a step; the view then hands this
// animation, still running its step, to the event loop for deletion (see ~ScrollView).
class ScrollMotion : public QAbstractAnimation
{
public:
    explicit ScrollMotion(ScrollView *view) : QAbstractAnimation(view), m_view(view) {}
    int duration() const override { return -1; }
    bool isStepping() const { return m_stepping; }

protected:
    void updateCurrentTime(int time) override
    {
        if (!m_view || m_view->m_motion != this || m_finished)
            return;
        m_stepping = true;
        const bool more = m_view->stepMotion(time);
        if (m_view && !more) {
            m_finished = true;
            stop();
            m_view->finishMotion();
        }
        m_stepping = false;
    }

private:
    QPointer<ScrollView> m_view;
    bool m_finished = false;
    bool m_stepping = false;
};

// Routes mouse presses, moves and releases over scroll views and their content into drags: a press
// that moves past the drag threshold becomes a drag of the innermost scroll view that can move along
// the movement's main axis; the pressed child then gets a release far outside itself, so a pressed
// button lets go without clicking. A press on a decelerating scroll view catches it.
class ScrollGestureRouter : public QObject
{
public:
    explicit ScrollGestureRouter(QObject *parent) : QObject(parent) {}

    static void install()
    {
        static QPointer<ScrollGestureRouter> router;
        if (!router && qApp) {
            router = new ScrollGestureRouter(qApp);
            qApp->installEventFilter(router);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        if (m_sending)
            return false;
        // qobject_cast and dynamic_cast: an event may reach the filter for an object in its destruction.
        QWidget *widget = qobject_cast<QWidget *>(watched);
        auto *mouse = dynamic_cast<QMouseEvent *>(event);
        if (!widget || !mouse)
            return false;
        // An event ignored by a child reaches its parents as a copy: handle only the first delivery.
        if (!m_deliveries.isFirst(mouse))
            return false;

        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return press(widget, mouse);
        case QEvent::MouseMove:
            return move(mouse);
        default:
            return release(mouse);
        }
    }

private:
    bool press(QWidget *target, QMouseEvent *event)
    {
        if (event->button() != Qt::LeftButton)
            return false;
        m_chain.clear();
        for (QWidget *w = target; w; w = w->parentWidget()) {
            if (auto *sv = qobject_cast<ScrollView *>(w))
                m_chain << sv;
            if (w->isWindow())
                break;
        }
        m_live = !m_chain.isEmpty();
        if (!m_live)
            return false;
        m_target = target;
        m_active = nullptr;
        m_passThrough = false;
        m_pressGlobal = event->globalPosition();
        m_pressTime = qint64(event->timestamp());
        for (auto &sv : m_chain)
            sv->m_tracking = true;
        for (auto &sv : m_chain) {
            if (sv->isDecelerating() && sv->isScrollEnabled()) {
                m_active = sv;
                cancelTouches(sv);
                sv->beginDrag(sv->mapFromGlobal(m_pressGlobal), m_pressTime);
                event->accept();
                return true;
            }
        }
        return false;
    }

    bool move(QMouseEvent *event)
    {
        if (!m_live)
            return false;
        if (!(event->buttons() & Qt::LeftButton)) {
            end();
            return false;
        }
        if (m_active) {
            m_active->dragTo(m_active->mapFromGlobal(event->globalPosition()), qint64(event->timestamp()));
            event->accept();
            return true;
        }
        if (m_passThrough)
            return false;
        const QPointF d = event->globalPosition() - m_pressGlobal;
        if (std::hypot(d.x(), d.y()) < ScrollView::kDragThreshold)
            return false;
        const bool horizontal = std::abs(d.x()) > std::abs(d.y());
        for (auto &sv : m_chain) {
            if (!sv || !sv->isScrollEnabled() || !sv->isVisible())
                continue;
            if (horizontal ? sv->canScrollHorizontally() : sv->canScrollVertically()) {
                m_active = sv;
                break;
            }
        }
        if (!m_active) {
            m_passThrough = true;
            return false;
        }
        cancelTouches(m_active);
        m_active->beginDrag(m_active->mapFromGlobal(m_pressGlobal), m_pressTime);
        m_active->dragTo(m_active->mapFromGlobal(event->globalPosition()), qint64(event->timestamp()));
        event->accept();
        return true;
    }

    bool release(QMouseEvent *event)
    {
        if (!m_live || event->button() != Qt::LeftButton)
            return false;
        QPointer<ScrollView> active = m_active;
        end();
        if (!active)
            return false;
        active->endDrag(active->mapFromGlobal(event->globalPosition()), qint64(event->timestamp()));
        event->accept();
        return true;
    }

    void end()
    {
        for (auto &sv : m_chain) {
            if (sv)
                sv->m_tracking = false;
        }
        m_live = false;
        m_active = nullptr;
    }

    // The touch became a drag of `active`: every scroll view of the chain forgets its tap, and the
    // pressed child (when it is not a scroll view itself) gets a release far outside itself.
    void cancelTouches(ScrollView *active)
    {
        for (auto &sv : m_chain) {
            if (sv && sv != active)
                sv->touchesCancelled();
        }
        QWidget *target = m_target;
        if (!target || qobject_cast<ScrollView *>(target))
            return;
        for (auto &sv : m_chain) {
            if (sv && target == sv->contentView())
                return;
        }
        const QPointF far(-1e6, -1e6);
        QMouseEvent cancel(QEvent::MouseButtonRelease, far, target->mapToGlobal(far), Qt::LeftButton,
                           Qt::NoButton, Qt::NoModifier);
        m_sending = true;
        QCoreApplication::sendEvent(target, &cancel);
        m_sending = false;
    }

    QList<QPointer<ScrollView>> m_chain;
    QPointer<QWidget> m_target;
    QPointer<ScrollView> m_active;
    QPointF m_pressGlobal;
    qint64 m_pressTime = 0;
    bool m_live = false;
    bool m_passThrough = false;
    bool m_sending = false;
    FirstDelivery m_deliveries;
};

void ScrollView::installGestureRouter()
{
    ScrollGestureRouter::install();
}

ScrollView::ScrollView(QWidget *parent) : QWidget(parent)
{
    ScrollGestureRouter::install();
    m_contentLayer = new ContentLayer(this);
    m_contentLayer->setGeometry(rect());
    m_vIndicator = new ScrollIndicator(this);
    m_hIndicator = new ScrollIndicator(this);
}

ScrollView::~ScrollView()
{
    // The content children go with the layer; stop tracking them first, while this object is whole.
    haltMotion();
    // A motion whose step notified the observer that deletes this view is still on the stack.
    for (ScrollMotion *motion : findChildren<ScrollMotion *>(Qt::FindDirectChildrenOnly)) {
        if (motion->isStepping()) {
            motion->setParent(nullptr);
            motion->deleteLater();
        }
    }
    m_destroying = true;
    for (auto it = m_children.begin(); it != m_children.end(); ++it)
        it.key()->removeEventFilter(this);
    m_children.clear();
    delete m_contentLayer;
    m_contentLayer = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Content children

QWidget *ScrollView::contentView() const
{
    return m_contentLayer;
}

void ScrollView::addSubview(QWidget *child, const QRectF &frame)
{
    setContentFrame(child, frame);
    child->show();
}

void ScrollView::setContentFrame(QWidget *child, const QRectF &frame)
{
    if (!child)
        return;
    if (child->parentWidget() != m_contentLayer)
        child->setParent(m_contentLayer);
    auto it = m_children.find(child);
    if (it == m_children.end())
        return;
    QRectF base = frame;
    if (child == m_zoomView && m_zoomScale > 0)
        base = QRectF(frame.x() / m_zoomScale, frame.y() / m_zoomScale, frame.width() / m_zoomScale,
                      frame.height() / m_zoomScale);
    it->frame = base;
    placeChild(child, *it);
    if (child == m_zoomView)
        applyZoomScale(m_zoomScale);
}

QRectF ScrollView::contentFrame(const QWidget *child) const
{
    auto it = m_children.constFind(const_cast<QWidget *>(child));
    if (it == m_children.constEnd())
        return child ? QRectF(child->geometry()) : QRectF();
    return scaledFrame(child, *it);
}

QPointF ScrollView::mapToContent(const QPointF &viewPoint) const
{
    return viewPoint + m_offset;
}

QPointF ScrollView::mapFromContent(const QPointF &contentPoint) const
{
    return contentPoint - m_offset;
}

QRectF ScrollView::visibleContentRect() const
{
    return QRectF(m_offset, QSizeF(size()));
}

void ScrollView::childAdded(QWidget *child)
{
    if (m_destroying)
        return;
    ContentChild record;
    record.frame = QRectF(child->geometry());
    record.placed = child->geometry();
    auto it = m_children.insert(child, record);
    child->installEventFilter(this);
    placeChild(child, *it);
}

void ScrollView::childRemoved(QWidget *child)
{
    if (m_children.remove(child))
        child->removeEventFilter(this);
    if (child == m_zoomView)
        m_zoomView = nullptr;
    if (child == m_infiniteView)
        m_infiniteView = nullptr;
}

QRectF ScrollView::scaledFrame(const QWidget *child, const ContentChild &record) const
{
    if (child != m_zoomView)
        return record.frame;
    const QRectF &f = record.frame;
    return QRectF(f.x() * m_zoomScale, f.y() * m_zoomScale, f.width() * m_zoomScale,
                  f.height() * m_zoomScale);
}

void ScrollView::placeChild(QWidget *child, ContentChild &record)
{
    const QRectF f = scaledFrame(child, record);
    const qreal x0 = f.x() - m_offset.x();
    const qreal y0 = f.y() - m_offset.y();
    const int left = qRound(x0);
    const int top = qRound(y0);
    const QRect rect(left, top, qRound(x0 + f.width()) - left, qRound(y0 + f.height()) - top);
    if (child->geometry() != rect) {
        const bool wasPlacing = m_placing;
        m_placing = true;
        child->setGeometry(rect);
        m_placing = wasPlacing;
    }
    record.placed = child->geometry();
}

void ScrollView::placeChildren()
{
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (!it.key()->isHidden())
            placeChild(it.key(), it.value());
    }
}

void ScrollView::syncChild(QWidget *child)
{
    auto it = m_children.find(child);
    if (it == m_children.end())
        return;
    const QRect g = child->geometry();
    if (g == it->placed) {
        placeChild(child, *it); // shown again after the offset moved
        return;
    }
    // A geometry the scroll view did not give: the caller meant content coordinates.
    const qreal scale = child == m_zoomView ? m_zoomScale : 1.0;
    if (g.topLeft() != it->placed.topLeft())
        it->frame.moveTopLeft(QPointF(g.topLeft()) / scale);
    if (g.size() != it->placed.size())
        it->frame.setSize(QSizeF(g.size()) / scale);
    placeChild(child, *it);
    if (child == m_zoomView)
        applyZoomScale(m_zoomScale);
    contentChildFrameChanged(child);
}

bool ScrollView::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_destroying && watched->isWidgetType() && event->type() == QEvent::Destroy) {
        // A deleted widget does not tell its parent (no ChildRemoved): forget it here.
        childRemoved(static_cast<QWidget *>(watched));
        return false;
    }
    if (!m_placing && !m_destroying && watched->isWidgetType()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) {
            auto *child = static_cast<QWidget *>(watched);
            if (child->parentWidget() == m_contentLayer)
                syncChild(child);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ScrollView::relayout()
{
    if (m_inLayout) {
        m_relayoutPending = true;
        return;
    }
    m_inLayout = true;
    int rounds = 0;
    do {
        m_relayoutPending = false;
        layoutSubviews();
    } while (m_relayoutPending && ++rounds < 4);
    placeChildren();
    m_inLayout = false;
}

// ---------------------------------------------------------------------------------------------------
// Offset, size, inset

QPointF ScrollView::minimumOffsetFor(const EdgeInsets &inset) const
{
    return QPointF(-inset.left, -inset.top);
}

QPointF ScrollView::maximumOffsetFor(const QSizeF &size, const EdgeInsets &inset) const
{
    const QPointF lo = minimumOffsetFor(inset);
    return QPointF(std::max(lo.x(), size.width() + inset.right - width()),
                   std::max(lo.y(), size.height() + inset.bottom - height()));
}

QPointF ScrollView::minimumContentOffset() const
{
    return minimumOffsetFor(m_inset);
}

QPointF ScrollView::maximumContentOffset() const
{
    return maximumOffsetFor(m_contentSize, m_inset);
}

QPointF ScrollView::clampedOffset(const QPointF &offset, const QSizeF &size) const
{
    const QPointF lo = minimumOffsetFor(m_inset);
    const QPointF hi = maximumOffsetFor(size, m_inset);
    return QPointF(std::clamp(offset.x(), lo.x(), hi.x()), std::clamp(offset.y(), lo.y(), hi.y()));
}

void ScrollView::setContentOffset(const QPointF &offset, bool animated)
{
    if (!stopMotion())
        return;
    if (animated) {
        startMotion(ScrollPhysics::tween(m_offset, offset, m_zoomScale, m_zoomScale, kAnimationDuration),
                    false);
        return;
    }
    applyOffset(offset, true);
}

void ScrollView::scrollByReader(const QPointF &target)
{
    const QPointF to = clampedOffset(target, m_contentSize);
    if (ScrollPhysics::nearlyEqual(to, m_offset)) {
        // Nothing left to move: a step down at the bottom asks for what lies below it.
        if (target.y() >= m_offset.y() - kEpsilon && m_offset.y() >= maximumContentOffset().y() - kEpsilon)
            checkInfiniteScrolling();
        return;
    }
    if (!stopMotion())
        return;
    startMotion(ScrollPhysics::tween(m_offset, to, m_zoomScale, m_zoomScale, kAnimationDuration), false,
                true);
}

void ScrollView::applyOffset(const QPointF &offset, bool forceNotify)
{
    if (!forceNotify && ScrollPhysics::nearlyEqual(offset, m_offset))
        return;
    const QPointF previous = m_offset;
    m_offset = offset;
    scrollContentPixels(previous, offset);
    relayout();
    updateIndicators();
    const QPointer<ScrollView> self(this); // an observer may delete this view
    emit contentOffsetChanged(m_offset);
    if (!self)
        return;
    emit didScroll();
    // A key's scroll asks on its way down only (Home from the bottom asks nothing), and once: the rest
    // of its motion runs as a scroll by code.
    if (self && m_userScroll && (!m_readerMotion || m_offset.y() >= previous.y() - kEpsilon) &&
        checkInfiniteScrolling() && self)
        m_readerMotion = false;
}

void ScrollView::setOpaqueContent(bool on)
{
    m_opaqueContent = on;
    m_contentLayer->setAttribute(Qt::WA_OpaquePaintEvent, on);
}

void ScrollView::scrollContentPixels(const QPointF &from, const QPointF &to)
{
    // Children are placed at whole pixels: move the drawn pixels and every child by the change of the
    // rounded offset, as Qt's item views scroll their viewport; only the uncovered strip is painted.
    // Placing the children afterwards moves only those whose rounding came out differently. The
    // layer must paint every pixel itself, or Qt repaints the whole view anyway.
    if (!m_opaqueContent || !m_contentLayer->isVisible())
        return;
    // A jump of a whole view or more leaves no pixel to keep (and no offset of any size may overflow
    // the rounding below).
    const QPointF delta = to - from;
    if (!(std::abs(delta.x()) < width() && std::abs(delta.y()) < height() && std::abs(to.x()) < 1e9 &&
          std::abs(to.y()) < 1e9 && std::abs(from.x()) < 1e9 && std::abs(from.y()) < 1e9))
        return;
    // Children sit at qRound(frame - offset): whole-pixel frames move by the change of qRound(-offset).
    const int dx = qRound(-to.x()) - qRound(-from.x());
    const int dy = qRound(-to.y()) - qRound(-from.y());
    if (dx == 0 && dy == 0)
        return;
    // A hidden child may hold a geometry set by code that it reports only when shown: the scroll must
    // not move that one, or the new geometry would read as placed.
    QList<QWidget *> unsynced;
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (it.key()->geometry() != it->placed)
            unsynced << it.key();
    }
    const bool wasPlacing = m_placing;
    m_placing = true; // the children's move events are the scroll's, not content frames
    m_contentLayer->scroll(dx, dy);
    for (QWidget *child : std::as_const(unsynced))
        child->move(child->pos() - QPoint(dx, dy));
    m_placing = wasPlacing;
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (!unsynced.contains(it.key()))
            it->placed = it.key()->geometry();
    }
}

void ScrollView::keepOffsetInRange(const QPointF &oldMin, const QPointF &oldMax)
{
    if (isDragging() || isAnimating())
        return;
    const QPointF lo = minimumContentOffset();
    const QPointF hi = maximumContentOffset();
    QPointF next = m_offset;
    for (int a = 0; a < 2; ++a) {
        const qreal v = ScrollPhysics::component(m_offset, a);
        const bool wasInside = v >= ScrollPhysics::component(oldMin, a) - kEpsilon &&
                               v <= ScrollPhysics::component(oldMax, a) + kEpsilon;
        if (wasInside)
            ScrollPhysics::setComponent(
                next, a, std::clamp(v, ScrollPhysics::component(lo, a), ScrollPhysics::component(hi, a)));
    }
    applyOffset(next, false);
}

void ScrollView::setContentSize(const QSizeF &size)
{
    const QPointF oldMin = minimumContentOffset();
    const QPointF oldMax = maximumContentOffset();
    m_contentSize = size;
    layoutInfiniteScrollingView();
    relayout();
    emit contentSizeChanged(size);
    keepOffsetInRange(oldMin, oldMax);
    updateIndicators();
}

void ScrollView::setContentInset(const EdgeInsets &inset)
{
    const QPointF oldMin = minimumContentOffset();
    const QPointF oldMax = maximumContentOffset();
    m_inset = inset;
    relayout();
    emit contentInsetChanged(inset);
    keepOffsetInRange(oldMin, oldMax);
}

void ScrollView::scrollRectToVisible(const QRectF &rect, bool animated)
{
    QPointF target = m_offset;
    const QRectF visible = visibleContentRect();
    if (rect.left() < visible.left() || rect.width() > visible.width())
        target.setX(rect.left());
    else if (rect.right() > visible.right())
        target.setX(rect.right() - visible.width());
    if (rect.top() < visible.top() || rect.height() > visible.height())
        target.setY(rect.top());
    else if (rect.bottom() > visible.bottom())
        target.setY(rect.bottom() - visible.height());
    target = clampedOffset(target, m_contentSize);
    if (!ScrollPhysics::nearlyEqual(target, m_offset))
        setContentOffset(target, animated);
}

void ScrollView::setScrollEnabled(bool on)
{
    m_scrollEnabled = on;
    if (!on && isDragging())
        endDrag(m_lastDragPos, m_samples.isEmpty() ? 0 : m_samples.last().time);
}

void ScrollView::setShowsVerticalScrollIndicator(bool on)
{
    m_showsVerticalIndicator = on;
    updateIndicators();
}

void ScrollView::setShowsHorizontalScrollIndicator(bool on)
{
    m_showsHorizontalIndicator = on;
    updateIndicators();
}

void ScrollView::scrollToTop()
{
    if (!m_scrollsToTop)
        return;
    setContentOffset(QPointF(m_offset.x(), -m_inset.top), true);
}

bool ScrollView::canScrollHorizontally() const
{
    return m_scrollEnabled &&
           (m_alwaysBounceHorizontal || m_contentSize.width() + m_inset.left + m_inset.right > width());
}

bool ScrollView::canScrollVertically() const
{
    return m_scrollEnabled &&
           (m_alwaysBounceVertical || m_contentSize.height() + m_inset.top + m_inset.bottom > height());
}

ScrollPhysics::Range ScrollView::range() const
{
    return ScrollPhysics::Range{minimumContentOffset(), maximumContentOffset(), m_bounces};
}

bool ScrollView::setState(State state)
{
    if (state == m_state)
        return true;
    m_state = state;
    const QPointer<ScrollView> self(this); // an observer may delete this view
    emit stateChanged(state);
    return !self.isNull();
}

// ---------------------------------------------------------------------------------------------------
// Dragging

void ScrollView::beginDrag(const QPointF &pos, qint64 timestamp)
{
    if (!m_scrollEnabled || isDragging())
        return;
    haltMotion(); // a press catches a motion: the state goes straight to Dragging
    m_tracking = true;
    m_lastDragPos = pos;
    m_dragStartOffset = m_offset;
    m_samples = {ScrollPhysics::Sample{pos, timestamp}};
    if (!setState(State::Dragging))
        return;
    touchesCancelled();
    emit willBeginDragging();
    emit draggingChanged(true);
}

void ScrollView::dragTo(const QPointF &pos, qint64 timestamp)
{
    if (!isDragging())
        return;
    const QPointF delta = pos - m_lastDragPos;
    m_lastDragPos = pos;
    m_samples.append(ScrollPhysics::Sample{pos, timestamp});
    ScrollPhysics::trimSamples(m_samples, timestamp);
    const QPointF lo = minimumContentOffset();
    const QPointF hi = maximumContentOffset();
    QPointF next = m_offset;
    if (canScrollHorizontally())
        next.setX(ScrollPhysics::rubberBand(m_offset.x(), -delta.x(), lo.x(), hi.x(), m_bounces));
    if (canScrollVertically())
        next.setY(ScrollPhysics::rubberBand(m_offset.y(), -delta.y(), lo.y(), hi.y(), m_bounces));
    flashIndicators();
    m_userScroll = true;
    applyOffset(next, false);
    m_userScroll = false;
}

void ScrollView::endDrag(const QPointF &pos, qint64 timestamp)
{
    if (!isDragging())
        return;
    const QPointer<ScrollView> self(this); // an observer may delete this view
    if (pos != m_lastDragPos)
        dragTo(pos, timestamp);
    if (!self)
        return;
    const bool horizontal = canScrollHorizontally();
    const bool vertical = canScrollVertically();
    const QPointF velocity =
        ScrollPhysics::releaseVelocity(m_samples, m_lastDragPos, timestamp, horizontal, vertical);
    m_tracking = false;
    const ScrollPhysics::Release release =
        m_pagingEnabled ? ScrollPhysics::pagingRelease(m_offset, velocity, m_dragStartOffset,
                                                       QSizeF(std::max(1, width()), std::max(1, height())),
                                                       horizontal, vertical, range())
                        : ScrollPhysics::release(m_offset, velocity, range());

    // Observers hear of the release before anything moves the offset.
    if (!setState(isAnimating() ? State::Animating : State::Inactive))
        return;
    emit draggingChanged(false);
    if (!self)
        return;
    emit didEndDragging(release.willDecelerate);
    if (!self || !release.willDecelerate || isDragging())
        return;
    if (m_pagingEnabled)
        startMotion(
            ScrollPhysics::tween(m_offset, release.pageTarget, m_zoomScale, m_zoomScale, kAnimationDuration),
            true);
    else
        startMotion(ScrollPhysics::deceleration(m_offset, release.velocity), true);
}

// ---------------------------------------------------------------------------------------------------
// Motion

void ScrollView::startMotion(const ScrollPhysics &motion, bool fromDrag, bool byReader)
{
    haltMotion();
    m_physics = motion;
    m_readerMotion = byReader;
    m_motion = new ScrollMotion(this);
    // The state is set before the first frame, which starting the animation runs at once.
    if (!setState(fromDrag ? State::Decelerating : isDragging() ? State::Dragging : State::Animating))
        return;
    m_motion->start();
}

void ScrollView::haltMotion()
{
    if (m_motion) {
        ScrollMotion *motion = m_motion;
        m_motion = nullptr;
        motion->stop();
        motion->deleteLater();
    }
    m_physics = ScrollPhysics();
    m_readerMotion = false;
}

bool ScrollView::stopMotion()
{
    haltMotion();
    if (m_state == State::Decelerating || m_state == State::Animating)
        return setState(State::Inactive);
    return true;
}

bool ScrollView::stepMotion(int time)
{
    const ScrollPhysics::Kind kind = m_physics.kind();
    if (kind == ScrollPhysics::Kind::None)
        return false;
    const ScrollPhysics::Frame frame = m_physics.advance(time, m_offset, range());
    const QPointer<ScrollView> self(this); // an observer may delete this view
    if (kind == ScrollPhysics::Kind::Tween) {
        if (!qFuzzyCompare(frame.scale, m_zoomScale))
            applyZoomScale(frame.scale);
        if (!self)
            return false;
        // A page snap after a drag and a key's scroll are the user's; a scroll set by code is not.
        m_userScroll = isDecelerating() || m_readerMotion;
        applyOffset(frame.offset, false);
        if (self)
            m_userScroll = false;
        return !frame.done;
    }
    m_userScroll = true;
    flashIndicators();
    applyOffset(frame.offset, false);
    if (!self)
        return false;
    m_userScroll = false;
    return !frame.done;
}

void ScrollView::finishMotion()
{
    const bool fromDrag = isDecelerating();
    if (m_motion) {
        m_motion->deleteLater();
        m_motion = nullptr;
    }
    m_physics = ScrollPhysics();
    m_readerMotion = false;
    if (!setState(isDragging() ? State::Dragging : State::Inactive))
        return;
    const QPointer<ScrollView> self(this); // an observer may delete this view
    if (fromDrag)
        emit didEndDecelerating();
    else
        emit didEndScrollingAnimation();
    if (self && m_queuedFlip != 0) {
        // One queued turn now, the rest as each one ends; at the last page the queue is dropped.
        const int step = m_queuedFlip > 0 ? 1 : -1;
        m_queuedFlip -= step;
        if (!flipPage(step))
            m_queuedFlip = 0;
    }
}

// ---------------------------------------------------------------------------------------------------
// Zoom

void ScrollView::setViewForZooming(QWidget *view)
{
    if (view && !m_children.contains(view))
        setContentFrame(view, QRectF(view->geometry()));
    m_zoomView = view;
    if (view) {
        auto it = m_children.find(view);
        if (it != m_children.end() && m_zoomScale > 0 && !qFuzzyCompare(m_zoomScale, 1.0))
            it->frame = QRectF(it->frame.topLeft() / m_zoomScale, it->frame.size() / m_zoomScale);
        applyZoomScale(m_zoomScale);
    }
}

void ScrollView::applyZoomScale(qreal scale)
{
    const bool changed = !qFuzzyCompare(scale, m_zoomScale);
    m_zoomScale = scale;
    if (m_zoomView) {
        auto it = m_children.find(m_zoomView);
        if (it != m_children.end()) {
            const QRectF f = scaledFrame(m_zoomView, *it);
            setContentSize(QSizeF(f.right(), f.bottom()));
        }
    }
    if (changed)
        emit zoomScaleChanged(scale);
}

void ScrollView::setZoomScale(qreal scale, bool animated)
{
    // Keep the content point at the centre of the view in place.
    const QPointF centre(width() / 2.0, height() / 2.0);
    zoomAbout((m_offset + centre) / m_zoomScale, centre, scale, animated);
}

void ScrollView::zoomToRect(const QRectF &rect, bool animated)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const qreal scale = std::min(width() / rect.width(), height() / rect.height());
    zoomAbout(rect.center(), QPointF(width() / 2.0, height() / 2.0), scale, animated);
}

void ScrollView::zoomAbout(const QPointF &contentPoint, const QPointF &viewPoint, qreal scale, bool animated)
{
    scale = std::clamp(scale, m_minZoom, std::max(m_minZoom, m_maxZoom));
    if (!(scale > 0))
        return; // nothing to show at scale 0, and no way back from it
    QSizeF size = m_contentSize;
    if (m_zoomView && m_children.contains(m_zoomView)) {
        const QRectF f = m_children.value(m_zoomView).frame;
        size = QSizeF(f.right() * scale, f.bottom() * scale);
    }
    const QPointF target = clampedOffset(contentPoint * scale - viewPoint, size);
    if (!stopMotion())
        return;
    if (animated) {
        startMotion(ScrollPhysics::tween(m_offset, target, m_zoomScale, scale, kAnimationDuration), false);
        return;
    }
    applyZoomScale(scale);
    applyOffset(target, false);
}

// ---------------------------------------------------------------------------------------------------
// Infinite scrolling

void ScrollView::addInfiniteScrollingWithActionHandler(std::function<void()> handler)
{
    if (m_infiniteView)
        return;
    m_infiniteHandler = std::move(handler);
    m_infiniteView = new InfiniteScrollingView(m_contentLayer);
    m_infiniteView->hide();
    setShowsInfiniteScrolling(true);
}

bool ScrollView::showsInfiniteScrolling() const
{
    return m_infiniteView && !m_infiniteView->isHidden();
}

void ScrollView::setShowsInfiniteScrolling(bool show)
{
    if (!m_infiniteView || show == showsInfiniteScrolling())
        return;
    EdgeInsets inset = m_inset;
    inset.bottom += show ? InfiniteScrollingView::kHeight : -InfiniteScrollingView::kHeight;
    layoutInfiniteScrollingView();
    m_infiniteView->setVisible(show);
    setContentInset(inset);
}

void ScrollView::stopInfiniteScrollingAnimation()
{
    if (m_infiniteView)
        m_infiniteView->stopAnimating();
}

void ScrollView::layoutInfiniteScrollingView()
{
    if (m_infiniteView)
        setContentFrame(m_infiniteView,
                        QRectF(0, m_contentSize.height(), width(), InfiniteScrollingView::kHeight));
}

bool ScrollView::checkInfiniteScrolling()
{
    if (!showsInfiniteScrolling() || !m_infiniteHandler ||
        m_infiniteView->state() != InfiniteScrollingView::State::Stopped)
        return false;
    const qreal y = m_offset.y();
    if (y <= -m_inset.top + kEpsilon)
        return false; // resting at the top or pulled down: not a scroll towards the bottom
    // The footer's top edge has come into the part of the view not covered by the other bottom inset.
    const qreal otherBottom = m_inset.bottom - InfiniteScrollingView::kHeight;
    if (y + height() - otherBottom < m_contentSize.height())
        return false;
    m_infiniteView->startAnimating();
    auto handler = m_infiniteHandler;
    handler();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Indicators

void ScrollView::flashIndicators()
{
    m_indicatorsShown = true;
    updateIndicators();
    Scheduler::cancel(m_indicatorTimer);
    m_indicatorTimer = Scheduler::after(
        600,
        [this] {
            if (isDragging() || isDecelerating()) {
                flashIndicators();
                return;
            }
            m_indicatorsShown = false;
            updateIndicators();
        },
        this);
}

void ScrollView::updateIndicators()
{
    const qreal w = width();
    const qreal h = height();
    const qreal fullH = m_contentSize.height() + m_inset.top + m_inset.bottom;
    const bool showV = m_indicatorsShown && m_showsVerticalIndicator && fullH > h && h > 12;
    if (showV) {
        const qreal track = h - 6;
        const qreal length = std::max(20.0, track * h / fullH);
        const qreal range = std::max(1.0, fullH - h);
        const qreal ratio = std::clamp((m_offset.y() + m_inset.top) / range, 0.0, 1.0);
        m_vIndicator->setGeometry(QRect(int(w - 5), int(3 + (track - length) * ratio), 3, int(length)));
        m_vIndicator->raise();
    }
    m_vIndicator->setVisible(showV);
    const qreal fullW = m_contentSize.width() + m_inset.left + m_inset.right;
    const bool showH = m_indicatorsShown && m_showsHorizontalIndicator && fullW > w && w > 12;
    if (showH) {
        const qreal track = w - 6;
        const qreal length = std::max(20.0, track * w / fullW);
        const qreal range = std::max(1.0, fullW - w);
        const qreal ratio = std::clamp((m_offset.x() + m_inset.left) / range, 0.0, 1.0);
        m_hIndicator->setGeometry(QRect(int(3 + (track - length) * ratio), int(h - 5), int(length), 3));
        m_hIndicator->raise();
    }
    m_hIndicator->setVisible(showH);
}

// ---------------------------------------------------------------------------------------------------
// Events

void ScrollView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_contentLayer->setGeometry(rect());
    layoutInfiniteScrollingView();
    relayout();
    emit frameChanged(QRectF(geometry()));
    // The range depends on the view's size; compare with the range at the old size.
    const QSize old = event->oldSize().isValid() ? event->oldSize() : size();
    const QPointF oldMin = minimumContentOffset();
    const QPointF oldMax(std::max(oldMin.x(), m_contentSize.width() + m_inset.right - old.width()),
                         std::max(oldMin.y(), m_contentSize.height() + m_inset.bottom - old.height()));
    keepOffsetInRange(oldMin, oldMax);
    updateIndicators();
}

void ScrollView::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    emit frameChanged(QRectF(geometry()));
}

void ScrollView::wheelEvent(QWheelEvent *event)
{
    if (!m_scrollEnabled || isDragging()) {
        event->ignore();
        return;
    }
    const QPoint angle = event->angleDelta();
    if ((event->modifiers() & Qt::ControlModifier) && m_zoomView && angle.y() != 0) {
        // Ctrl + wheel zooms about the pointer.
        const QPointF pointer = event->position();
        zoomAbout((m_offset + pointer) / m_zoomScale, pointer, m_zoomScale * std::pow(1.2, angle.y() / 120.0),
                  false);
        event->accept();
        return;
    }
    if (m_pagingEnabled) {
        wheelPage(event);
        return;
    }
    QPointF delta = !event->pixelDelta().isNull() ? QPointF(event->pixelDelta()) : QPointF(angle) / 2.0;
    if (!canScrollVertically() && canScrollHorizontally() && delta.x() == 0)
        delta = QPointF(delta.y(), 0);
    const QPointF lo = minimumContentOffset();
    const QPointF hi = maximumContentOffset();
    QPointF next = m_offset;
    if (canScrollHorizontally())
        next.setX(std::clamp(m_offset.x() - delta.x(), std::min(lo.x(), m_offset.x()),
                             std::max(hi.x(), m_offset.x())));
    if (canScrollVertically())
        next.setY(std::clamp(m_offset.y() - delta.y(), std::min(lo.y(), m_offset.y()),
                             std::max(hi.y(), m_offset.y())));
    if (ScrollPhysics::nearlyEqual(next, m_offset)) {
        if (wheelPullPastTop(event, delta)) {
            event->accept();
            return;
        }
        // Turned on down at the bottom: a list with more to load asks for it (not the momentum
        // that follows a swipe, which would ask again after each failure).
        if (delta.y() < 0 && event->phase() != Qt::ScrollMomentum && checkInfiniteScrolling()) {
            event->accept();
            return;
        }
        event->ignore(); // at the edge: let an enclosing scroll view have it
        return;
    }
    if (!stopMotion())
        return;
    m_wheelPull = 0;
    flashIndicators();
    m_userScroll = true;
    applyOffset(next, false);
    m_userScroll = false;
    event->accept();
}

bool ScrollView::requestRefresh()
{
    if (!m_refreshable)
        return false;
    emit refreshRequested();
    return true;
}

bool ScrollView::wheelPullPastTop(const QWheelEvent *event, const QPointF &delta)
{
    if (!m_refreshable || m_offset.y() > minimumContentOffset().y() + 0.5)
        return false;
    // A run ends with its end phase or a quiet; the momentum after a swipe pulls nothing.
    const Qt::ScrollPhase phase = event->phase();
    const quint64 now = event->timestamp();
    if (phase == Qt::ScrollBegin || phase == Qt::ScrollEnd ||
        now - m_wheelPullTime > quint64(kWheelQuietMs)) {
        m_wheelPull = 0;
        m_wheelPullAsked = false;
    }
    m_wheelPullTime = now;
    if (phase == Qt::ScrollMomentum || delta.y() <= 0 || std::abs(delta.x()) > delta.y())
        return false;
    m_wheelPull += delta.y();
    if (!m_wheelPullAsked && m_wheelPull >= kWheelRefreshPull) {
        m_wheelPullAsked = true;
        emit refreshRequested();
    }
    return true;
}

// A paging view turns one page per wheel notch, and one per touchpad swipe (a run of wheel events
// that ends with its end phase or with a quiet kWheelQuietMs). A vertical wheel turns a horizontal
// pager's pages unless an enclosing view scrolls vertically, which then has it, or the page under the
// pointer is a vertical list: the wheel past that list's ends turns nothing.
void ScrollView::wheelPage(QWheelEvent *event)
{
    const bool horizontal = pagesHorizontally();
    const QPoint angle = event->angleDelta();
    const QPointF delta = !event->pixelDelta().isNull() ? QPointF(event->pixelDelta()) : QPointF(angle) / 2.0;
    const Qt::ScrollPhase phase = event->phase();
    if (phase == Qt::ScrollBegin || phase == Qt::ScrollEnd) {
        m_wheelPaging = 0;
        m_wheelTurned = false;
        event->accept();
        return;
    }
    if (phase == Qt::ScrollMomentum) {
        event->accept();
        return;
    }
    qreal along = horizontal ? delta.x() : delta.y();
    if (horizontal && std::abs(delta.y()) > std::abs(delta.x())) {
        if (pageScrollsVertically(event->position())) {
            // The wheel belongs to the page's own list, also past its ends.
            event->accept();
            return;
        }
        for (QWidget *w = parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            auto *outer = qobject_cast<ScrollView *>(w);
            if (outer && outer->isScrollEnabled() && outer->canScrollVertically()) {
                event->ignore();
                return;
            }
        }
        along = delta.y();
    }
    if (along == 0) {
        event->ignore();
        return;
    }
    const int step = along < 0 ? 1 : -1;
    // A notch of a plain mouse wheel is a whole multiple of 120.
    const bool notch = event->pixelDelta().isNull() && phase == Qt::NoScrollPhase &&
                       (horizontal ? angle.x() : angle.y()) % 120 == 0 && angle != QPoint();
    if (notch) {
        if (flipPage(step))
            event->accept();
        else
            event->ignore();
        return;
    }
    // A touchpad swipe: one page once it has moved far enough, then nothing until it ends.
    if (phase == Qt::NoScrollPhase) {
        Scheduler::cancel(m_wheelQuiet);
        const QPointer<ScrollView> self(this);
        m_wheelQuiet = Scheduler::after(
            kWheelQuietMs,
            [self] {
                if (!self)
                    return;
                self->m_wheelPaging = 0;
                self->m_wheelTurned = false;
            },
            this);
    }
    if (m_wheelTurned) {
        event->accept();
        return;
    }
    m_wheelPaging += along;
    if (std::abs(m_wheelPaging) < kWheelPageDistance) {
        event->accept();
        return;
    }
    m_wheelTurned = true;
    m_wheelPaging = 0;
    if (flipPage(step))
        event->accept();
    else
        event->ignore();
}

bool ScrollView::pageScrollsVertically(const QPointF &position) const
{
    // A list, also one shorter than its view: not a pager, not a zoomable picture, not moving sideways.
    for (QWidget *w = childAt(position.toPoint()); w && w != this; w = w->parentWidget()) {
        auto *inner = qobject_cast<ScrollView *>(w);
        if (inner && inner->isScrollEnabled() &&
            (inner->canScrollVertically() ||
             (!inner->m_pagingEnabled && !inner->m_zoomView && !inner->canScrollHorizontally())))
            return true;
    }
    return false;
}

bool ScrollView::pagesHorizontally() const
{
    return canScrollHorizontally() || !canScrollVertically();
}

bool ScrollView::flipPage(int step)
{
    if (!m_pagingEnabled || !m_scrollEnabled || isDragging() || step == 0)
        return false;
    if (isDecelerating() || isAnimating()) {
        // Every press and notch during a turn turns one more page once it ends.
        m_queuedFlip += step > 0 ? 1 : -1;
        return true;
    }
    const bool horizontal = pagesHorizontally();
    if (horizontal ? !canScrollHorizontally() : !canScrollVertically())
        return false;
    step = step > 0 ? 1 : -1;
    const qreal page = std::max(1, horizontal ? width() : height());
    const qreal current = horizontal ? m_offset.x() : m_offset.y();
    const qreal target = (std::round(current / page) + step) * page;
    const QPointF lo = minimumContentOffset();
    const QPointF hi = maximumContentOffset();
    if (target < (horizontal ? lo.x() : lo.y()) - kEpsilon ||
        target > (horizontal ? hi.x() : hi.y()) + kEpsilon)
        return false;
    // One point of finger movement in a millisecond: a flick, so the release snaps to the next page.
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QPointF finger = horizontal ? QPointF(-step, 0) : QPointF(0, -step);
    const qint64 t = Scheduler::elapsed();
    const QPointer<ScrollView> self(this); // an observer may delete this view
    beginDrag(centre, t);
    if (!self || !isDragging())
        return false;
    dragTo(centre + finger, t + 1);
    if (!self)
        return true;
    endDrag(centre + finger, t + 1);
    return true;
}

void ScrollView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void ScrollView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void ScrollView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}
