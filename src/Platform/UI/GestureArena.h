#pragma once

#include "UI/FirstDelivery.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>

class PanGestureRecognizer;
class QMouseEvent;
class QWheelEvent;
class QWidget;

// The one arbitration of pointer gestures. It hears the mouse and wheel events of the application
// (an application event filter, installed after the scroll views' drag router so that it hears them
// first) and, for each press, lets the recognisers attached to views that hold the pressed widget
// compete, deepest view first: the first one whose direction and shouldBegin accept the movement wins
// the press, the others fail for it. It never takes a drag that belongs deeper down: a scroll view
// between the pressed widget and the recogniser's view that can scroll along the movement keeps it,
// and so does content that handles the mouse itself (handlesOwnDrags()). A mostly horizontal run of
// wheel events (the touchpad's swipe) over a view goes the same way to its horizontal recognisers, so
// the swipe also serves over text that a pointer drag would select.
//
// Watched objects are only ever read through qobject_cast: an event may reach the filter for an
// object in its destruction.
class GestureArena : public QObject
{
    Q_OBJECT
public:
    // A touchpad swipe ends with its last event; one without an end phase ends this long after its
    // last event.
    static constexpr int kWheelIdleMs = 150;

    // Made (and installed) on first use; nullptr without an application.
    static GestureArena *instance();
    // The arena when it exists, without making it.
    static GestureArena *existing();

    void add(PanGestureRecognizer *recognizer);
    void remove(PanGestureRecognizer *recognizer);

    // Content that handles drags itself (text fields, sliders and scroll bars, and views marked with
    // setHandlesOwnDrags(), such as web content): no recogniser above it takes a drag that starts on it.
    static bool handlesOwnDrags(const QWidget *widget);
    static void setHandlesOwnDrags(QWidget *widget, bool on = true);
    // The deepest widget from widget up (widget included) that handles its own drags, or nullptr.
    static const QWidget *ownDragsContentAt(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit GestureArena(QObject *parent);

    bool press(QWidget *target, QMouseEvent *event);
    bool move(QMouseEvent *event);
    bool release(QMouseEvent *event);
    bool wheel(QWidget *target, QWheelEvent *event);
    // The recognisers that may compete for a gesture starting on target, deepest view first; for a
    // pointer drag, none above content that handles its own drags.
    QList<QPointer<PanGestureRecognizer>> candidatesFor(QWidget *target, bool pointerDrag) const;
    // Whether a scroll view between target and view (view excluded) scrolls along the movement.
    static bool deeperScrollViewTakes(QWidget *target, const QWidget *view, const QPointF &movement);
    // The first candidate that accepts the movement, or nullptr.
    PanGestureRecognizer *decide(const QPointF &movement);
    void endWheelSwipe();
    void reset();

    QList<QPointer<PanGestureRecognizer>> m_recognizers;
    // The press (or wheel swipe) followed now.
    QList<QPointer<PanGestureRecognizer>> m_candidates;
    QPointer<PanGestureRecognizer> m_winner;
    QPointer<QWidget> m_target;
    QPointF m_pressGlobal;
    bool m_tracking = false;
    bool m_decided = false;
    bool m_sending = false;
    // Touchpad swipe
    bool m_wheeling = false;
    QPointF m_wheelTranslation;
    int m_wheelIdleTask = 0;
    // An event ignored by a child reaches its parents as a copy: only the first delivery counts.
    FirstDelivery m_deliveries;
};
