#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>

class QMouseEvent;
class QWidget;

// Recognises a drag of the left button that starts anywhere on a view or on any view inside it.
//
// A press is left to the view that gets it. Once the pointer has moved kBeginDistance from the press,
// the recogniser asks shouldBegin (with the translation and velocity so far); when it begins, it takes
// the drag over: the pressed view gets a release far outside itself (so a pressed button lets go
// without clicking and a scroll view forgets its touch), and the further moves and the release go to
// the recogniser only. A drag it declines is left alone until its release.
//
// The action hears every state change: Began, Changed (each move), then Ended (release) or Cancelled
// (cancel(), a move without the button held, or the view going away). Translation and velocity are in
// points and points per second, taken from the events' timestamps.
class PanGestureRecognizer : public QObject
{
    Q_OBJECT
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled };
    using Action = std::function<void(PanGestureRecognizer *)>;
    using ShouldBegin = std::function<bool(PanGestureRecognizer *)>;

    static constexpr qreal kBeginDistance = 8;

    explicit PanGestureRecognizer(Action action, QObject *parent = nullptr);
    ~PanGestureRecognizer() override;

    // Starts watching the view and its descendants; nullptr stops watching (a running pan is
    // cancelled).
    void setView(QWidget *view);
    QWidget *view() const { return m_view; }

    void setShouldBegin(ShouldBegin shouldBegin) { m_shouldBegin = std::move(shouldBegin); }

    State state() const { return m_state; }
    // Whether a pan is under way (Began or Changed).
    bool isActive() const { return m_state == State::Began || m_state == State::Changed; }
    // Movement since the press.
    QPointF translation() const { return m_last - m_press; }
    // Velocity of the latest movement.
    QPointF velocity() const { return m_velocity; }

    // Cancels a running pan (the action hears Cancelled); nothing otherwise.
    void cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool press(QWidget *target, QMouseEvent *event);
    bool move(QMouseEvent *event);
    bool release(QMouseEvent *event);
    void sample(const QPointF &global, qint64 time);
    // Reports the state to the action; false when the action deleted the recogniser.
    bool setState(State state);
    void reset();

    Action m_action;
    ShouldBegin m_shouldBegin;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_target;
    State m_state = State::Possible;
    bool m_tracking = false; // a press on the view is being followed
    bool m_declined = false;
    bool m_sending = false;
    QPointF m_press;
    QPointF m_last;
    qint64 m_lastTime = 0;
    QPointF m_velocity;
};
