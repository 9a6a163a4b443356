#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>

class QWidget;

// Recognises a drag of the left button that starts on a view or on any view inside it, and the
// touchpad's swipe (a run of wheel events along the recogniser's direction) over it.
//
// Recognisers do not watch events themselves: one arbitration (GestureArena) hit-tests each press and
// lets the recognisers whose view holds the pressed widget compete for it, deepest view first. A press
// is left to the widget that gets it. Once the pointer has moved kBeginDistance from the press, the
// first recogniser whose direction matches the movement and whose shouldBegin agrees wins the press;
// the others fail for it. A scroll view inside the recogniser's view that can scroll along the
// movement is deeper and keeps the drag; so does content that handles the mouse itself (text fields,
// scroll bars, web content: see GestureArena::handlesOwnDrags), where the touchpad swipe serves
// instead. The winner takes the drag over: the pressed widget gets a release far outside itself (so a
// pressed button lets go without clicking and a scroll view forgets its touch), and the further moves
// and the release go to the recogniser only.
//
// The action hears every state change: Began, Changed (each move), then Ended (release, or the end of
// a touchpad swipe) or Cancelled (cancel(), a move without the button held, or the view going away).
// Translation and velocity are in points and points per second, taken from the events' timestamps.
class PanGestureRecognizer : public QObject
{
    Q_OBJECT
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled };
    // The movement a recogniser begins on: Horizontal needs a mostly sideways one, Vertical a mostly
    // up or down one, Any both.
    enum class Direction { Any, Horizontal, Vertical };
    using Action = std::function<void(PanGestureRecognizer *)>;
    using ShouldBegin = std::function<bool(PanGestureRecognizer *)>;

    static constexpr qreal kBeginDistance = 8;

    explicit PanGestureRecognizer(Action action, QObject *parent = nullptr);
    ~PanGestureRecognizer() override;

    // Attaches the recogniser to the view (it then competes for presses inside it); nullptr detaches
    // it (a running pan is cancelled).
    void setView(QWidget *view);
    QWidget *view() const;

    void setShouldBegin(ShouldBegin shouldBegin) { m_shouldBegin = std::move(shouldBegin); }
    Direction direction() const { return m_direction; }
    void setDirection(Direction direction) { m_direction = direction; }

    State state() const { return m_state; }
    // Whether a pan is under way (Began or Changed).
    bool isActive() const { return m_state == State::Began || m_state == State::Changed; }
    // Movement since the press (or since the start of the touchpad swipe).
    QPointF translation() const { return m_last - m_start; }
    // Velocity of the latest movement.
    QPointF velocity() const { return m_velocity; }

    // Cancels a running pan (the action hears Cancelled); nothing otherwise.
    void cancel();

private:
    friend class GestureArena;

    // Called by the arena.
    void track(const QPointF &start, qint64 time);
    void sample(const QPointF &global, qint64 time);
    bool matchesDirection(const QPointF &movement) const;
    bool wantsToBegin();
    // Reports the state to the action; false when the action deleted the recogniser.
    bool setState(State state);
    void reset();

    Action m_action;
    ShouldBegin m_shouldBegin;
    Direction m_direction = Direction::Any;
    QPointer<QObject> m_view; // read through qobject_cast: the view may be in its destruction
    State m_state = State::Possible;
    QPointF m_start;
    QPointF m_last;
    qint64 m_lastTime = 0;
    QPointF m_velocity;
};
