#pragma once

#include "UI/EdgeInsets.h"
#include "UI/ScrollPhysics.h"

#include <QHash>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QVector>
#include <QWidget>

#include <functional>

class InfiniteScrollingView;
class QPainter;
class ScrollGestureRouter;
class ScrollMotion;
class ScrollIndicator;

// A view that shows a larger content through its frame, scrolled by dragging, the wheel or code.
//
// Content coordinates: the content's origin is (0, 0); the content offset is the content point shown
// at the view's top-left corner. It is negative while the content is pulled past its top (or left)
// edge. Content children live in contentView(), which always covers the view; the scroll view places
// them at their content frame minus the offset, so a child at y = -50 sits just above the content and
// comes into view when the content is pulled down by 50. Position content children with
// setContentFrame() / addSubview() and read them back with contentFrame(); a plain setGeometry() on a
// content child is taken as a content frame too, but geometry() reads the placed (view) rectangle.
//
// Dragging: beginDrag/dragTo/endDrag take positions in this view's coordinates and event timestamps;
// the mouse (through an application-wide gesture router) and tests use the same calls. The content
// follows the finger 1:1 within its scrollable range and at kRubberBandFactor of the finger's movement
// past an edge (a pull of 100 past the top gives an offset of -50). A release past an edge bounces
// back to the edge of the inset range; a release with velocity decelerates. All motion runs as a Qt
// animation, so it follows the virtual clock in tests.
class ScrollView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QPointF contentOffset READ contentOffset WRITE setContentOffset NOTIFY contentOffsetChanged)
    Q_PROPERTY(QSizeF contentSize READ contentSize WRITE setContentSize NOTIFY contentSizeChanged)
    Q_PROPERTY(EdgeInsets contentInset READ contentInset WRITE setContentInset NOTIFY contentInsetChanged)
    Q_PROPERTY(bool dragging READ isDragging NOTIFY draggingChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(qreal zoomScale READ zoomScale WRITE setZoomScale NOTIFY zoomScaleChanged)

public:
    // Who moves the offset: nobody, the finger, the motion after a release (fling, bounce, page snap),
    // or an animated change by code (setContentOffset, zoom).
    enum class State { Inactive, Dragging, Decelerating, Animating };
    Q_ENUM(State)

    // Share of the finger's movement that moves the content past an edge.
    static constexpr qreal kRubberBandFactor = ScrollPhysics::kRubberBandFactor;
    // Distance a press must move before it becomes a drag (mouse only).
    static constexpr qreal kDragThreshold = 8;
    // Duration of animated offset and zoom changes, in milliseconds.
    static constexpr int kAnimationDuration = 300;
    // Wheel paging: the movement of a touchpad swipe that turns a page, and the quiet that ends a swipe
    // whose events carry no phases.
    static constexpr qreal kWheelPageDistance = 40;
    static constexpr int kWheelQuietMs = 150;

    explicit ScrollView(QWidget *parent = nullptr);
    ~ScrollView() override;

    // Content children.
    QWidget *contentView() const;
    // Adds child to the content (reparenting it), places it at frame (content coordinates), shows it.
    void addSubview(QWidget *child, const QRectF &frame);
    // Places a content child at frame (content coordinates); reparents it into the content if needed.
    void setContentFrame(QWidget *child, const QRectF &frame);
    // The content frame of a content child; its geometry() when it is not one.
    QRectF contentFrame(const QWidget *child) const;
    // View point <-> content point.
    QPointF mapToContent(const QPointF &viewPoint) const;
    QPointF mapFromContent(const QPointF &contentPoint) const;
    // The content rectangle the view shows (offset and view size): the platform's "bounds".
    QRectF visibleContentRect() const;

    // Offset, size and inset.
    QPointF contentOffset() const { return m_offset; }
    // Every call notifies contentOffsetChanged (when not animated); stops any running motion.
    void setContentOffset(const QPointF &offset, bool animated = false);
    // An animated scroll that the reader asked for with a key (clamped to the scrollable range). It
    // counts as the reader's scroll, as a drag or the wheel does: bringing the infinite-scrolling footer
    // into view loads more, and so does a step down that finds the list already at its bottom.
    void scrollByReader(const QPointF &target);
    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF &size);
    EdgeInsets contentInset() const { return m_inset; }
    void setContentInset(const EdgeInsets &inset);
    // The scrollable range of the offset: from (-left, -top) to the content's far edge plus insets.
    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;
    // Scrolls the least needed to show rect (content coordinates).
    void scrollRectToVisible(const QRectF &rect, bool animated);

    // Behaviour.
    bool bounces() const { return m_bounces; }
    void setBounces(bool on) { m_bounces = on; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool on) { m_alwaysBounceVertical = on; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool on) { m_alwaysBounceHorizontal = on; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool on);
    // On release the offset snaps to a multiple of the view's size.
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool on) { m_pagingEnabled = on; }
    bool showsVerticalScrollIndicator() const { return m_showsVerticalIndicator; }
    void setShowsVerticalScrollIndicator(bool on);
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool on);
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool on) { m_scrollsToTop = on; }
    // Scrolls, animated, to the top of the inset range when scrollsToTop is on.
    void scrollToTop();
    // Whether the content can move along an axis (scrolling on and content larger than the view, or
    // the matching alwaysBounce flag).
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

    // State.
    State state() const { return m_state; }
    // A press over the view (or its content) is held, whether or not it became a drag.
    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_state == State::Dragging; }
    bool isDecelerating() const { return m_state == State::Decelerating; }
    // Whether an animation (deceleration, bounce, animated offset or zoom) moves the content; an
    // animated change started during a drag runs under the finger while the state stays Dragging.
    bool isAnimating() const { return m_motion != nullptr; }

    // Turns one page (step -1: back, +1: on) along the paging axis, as a quick flick of the finger
    // would: observers hear a drag of one point and its release, then the snap to the page. A step
    // asked for while a snap runs follows when it has ended. False when paging is off, a drag runs,
    // or no page lies that way. The wheel, the touchpad and the arrow keys turn pages through it.
    bool flipPage(int step);
    // The axis paging turns along: horizontal when the content moves sideways.
    bool pagesHorizontally() const;

    // Refresh without a drag, for a list with a refresh of its own (a pull-to-refresh header, which
    // answers refreshRequested()): a run of wheel or touchpad events that pulls kWheelRefreshPull past
    // the top asks once per run, and so does the refresh key (KeyCommands).
    static constexpr qreal kWheelRefreshPull = 100;
    bool isRefreshable() const { return m_refreshable; }
    void setRefreshable(bool on) { m_refreshable = on; }
    // Asks for a refresh; false when the view has none.
    bool requestRefresh();

    // The router that turns mouse drags over scroll views into drags; installed with the first scroll
    // view (the gesture arena installs it before itself, so that the arena hears events first).
    static void installGestureRouter();

    // Dragging, in this view's coordinates with event timestamps in milliseconds.
    void beginDrag(const QPointF &pos, qint64 timestamp);
    void dragTo(const QPointF &pos, qint64 timestamp);
    void endDrag(const QPointF &pos, qint64 timestamp);

    // Zooming: the zoomed view is a content child whose frame scales with the zoom scale; the content
    // size follows it.
    QWidget *viewForZooming() const { return m_zoomView; }
    void setViewForZooming(QWidget *view);
    qreal zoomScale() const { return m_zoomScale; }
    void setZoomScale(qreal scale, bool animated = false);
    qreal minimumZoomScale() const { return m_minZoom; }
    void setMinimumZoomScale(qreal scale) { m_minZoom = scale; }
    qreal maximumZoomScale() const { return m_maxZoom; }
    void setMaximumZoomScale(qreal scale) { m_maxZoom = scale; }
    // Zooms so that rect (in the zoomed view's unscaled coordinates) fills the view, centred on it.
    void zoomToRect(const QRectF &rect, bool animated);

    // Infinite scrolling: a footer below the content whose handler runs once when the reader scrolls
    // down to within its height of the bottom (drag, fling, wheel, touchpad or keys), or turns the
    // wheel or presses a key down at the bottom; it shows its spinner until stopped and runs again only
    // after.
    void addInfiniteScrollingWithActionHandler(std::function<void()> handler);
    InfiniteScrollingView *infiniteScrollingView() const { return m_infiniteView; }
    void setShowsInfiniteScrolling(bool show);
    bool showsInfiniteScrolling() const;
    void stopInfiniteScrollingAnimation();

signals:
    void stateChanged(ScrollView::State state);
    // Every change of the offset, whatever moved it.
    void contentOffsetChanged(const QPointF &offset);
    void didScroll();
    void contentSizeChanged(const QSizeF &size);
    void contentInsetChanged(const EdgeInsets &inset);
    // Geometry in the parent changed (moved or resized).
    void frameChanged(const QRectF &frame);
    void willBeginDragging();
    // Emitted on release before any bounce or deceleration moves the offset.
    void draggingChanged(bool dragging);
    void didEndDragging(bool willDecelerate);
    void didEndDecelerating();
    void didEndScrollingAnimation();
    void zoomScaleChanged(qreal scale);
    void refreshRequested();

protected:
    // Called before content children are placed, whenever the visible region, the content size or
    // the view's size changes: subclasses add, move and recycle their children here.
    virtual void layoutSubviews() {}
    // A content child's content frame changed by a geometry call on the child itself.
    virtual void contentChildFrameChanged(QWidget *) {}
    // A touch that began in this view turned into a drag (here or in an enclosing scroll view).
    virtual void touchesCancelled() {}
    // With opaque content, the content layer paints every pixel itself through
    // paintContentBackground() (under the content children), so that a move of the offset alone
    // scrolls the pixels already drawn and paints only the strip it uncovers.
    void setOpaqueContent(bool on);
    virtual void paintContentBackground(QPainter &, const QRect &) {}

    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // Re-runs layoutSubviews() and places the content children.
    void relayout();

private:
    friend class ScrollGestureRouter;
    friend class ScrollMotion;
    class ContentLayer;

    struct ContentChild
    {
        QRectF frame; // content coordinates (for the zoomed view: unscaled)
        QRect placed; // last geometry given, view coordinates
    };

    void childAdded(QWidget *child);
    void childRemoved(QWidget *child);
    QRectF scaledFrame(const QWidget *child, const ContentChild &record) const;
    void placeChild(QWidget *child, ContentChild &record);
    void placeChildren();
    void syncChild(QWidget *child);

    // Offset changes from drags, motion and code; notify is false only for unchanged internal sets.
    void applyOffset(const QPointF &offset, bool forceNotify);
    // After the scrollable range changed from (oldMin, oldMax): an offset that was inside it and is
    // now outside moves to the nearest edge, unless a drag or an animation owns the offset.
    void keepOffsetInRange(const QPointF &oldMin, const QPointF &oldMax);
    QPointF minimumOffsetFor(const EdgeInsets &inset) const;
    QPointF maximumOffsetFor(const QSizeF &size, const EdgeInsets &inset) const;
    QPointF clampedOffset(const QPointF &offset, const QSizeF &size) const;
    ScrollPhysics::Range range() const;
    // Moves the drawn pixels of the content by the whole-pixel part of an offset change.
    void scrollContentPixels(const QPointF &from, const QPointF &to);

    // Sets the state and notifies; false when an observer deleted the view.
    bool setState(State state);
    // byReader: a motion the reader asked for (a key), which may load more as a drag does.
    void startMotion(const ScrollPhysics &motion, bool fromDrag, bool byReader = false);
    // Stops the motion; haltMotion() leaves the state alone, stopMotion() ends a motion's state.
    void haltMotion();
    bool stopMotion();
    bool stepMotion(int time); // returns false when done
    void finishMotion();

    // Zooms to scale (clamped to the zoom range) so that the unscaled content point comes to lie at the
    // view point, as near as the content's edges allow.
    void zoomAbout(const QPointF &contentPoint, const QPointF &viewPoint, qreal scale, bool animated);
    void applyZoomScale(qreal scale);
    void layoutInfiniteScrollingView();
    // Runs the infinite-scrolling handler when the footer is in view and idle; true when it ran.
    bool checkInfiniteScrolling();
    void wheelPage(QWheelEvent *event);
    // Whether the page under a point of this view scrolls vertically itself (a list).
    bool pageScrollsVertically(const QPointF &position) const;
    // A wheel event at the top of the content that pulls further: counts toward a refresh.
    bool wheelPullPastTop(const QWheelEvent *event, const QPointF &delta);
    void updateIndicators();
    void flashIndicators();

    ContentLayer *m_contentLayer = nullptr;
    QHash<QWidget *, ContentChild> m_children;
    bool m_placing = false;
    bool m_destroying = false;
    bool m_inLayout = false;
    bool m_relayoutPending = false;

    QPointF m_offset;
    QSizeF m_contentSize;
    EdgeInsets m_inset;

    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    bool m_scrollEnabled = true;
    bool m_pagingEnabled = false;
    bool m_showsVerticalIndicator = true;
    bool m_showsHorizontalIndicator = true;
    bool m_scrollsToTop = true;

    State m_state = State::Inactive;
    bool m_tracking = false;
    bool m_userScroll = false;   // the current offset change comes from the user (drag, fling, wheel, keys)
    bool m_readerMotion = false; // the running animated change was asked for by the reader (a key)
    bool m_opaqueContent = false;
    QPointF m_lastDragPos;
    QPointF m_dragStartOffset;
    QVector<ScrollPhysics::Sample> m_samples;
    // Wheel paging: what the current wheel run has moved, whether it has turned its page, and the
    // step that waits for the running snap.
    qreal m_wheelPaging = 0;
    bool m_wheelTurned = false;
    quint64 m_wheelQuiet = 0;
    int m_queuedFlip = 0;
    // Refresh by the wheel: the pull of the current run past the top, when its last event came, and
    // whether the run has asked for its refresh.
    bool m_refreshable = false;
    qreal m_wheelPull = 0;
    quint64 m_wheelPullTime = 0;
    bool m_wheelPullAsked = false;

    ScrollMotion *m_motion = nullptr; // runs m_physics on the animation clock
    ScrollPhysics m_physics;

    QPointer<QWidget> m_zoomView;
    qreal m_zoomScale = 1;
    qreal m_minZoom = 1;
    qreal m_maxZoom = 1;

    InfiniteScrollingView *m_infiniteView = nullptr;
    std::function<void()> m_infiniteHandler;

    ScrollIndicator *m_vIndicator = nullptr;
    ScrollIndicator *m_hIndicator = nullptr;
    bool m_indicatorsShown = false;
    quint64 m_indicatorTimer = 0;
};
