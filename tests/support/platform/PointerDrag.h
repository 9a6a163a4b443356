#pragma once

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPoint>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

// Header only: it uses Qt Test, which the support libraries do not link (the tour shares them).
//
// Drives a window as a reader does, with real input events as QTest makes them (spontaneous, through
// the application's delivery and its event filters):
// - mouse: a left-button press goes to the widget a real pointer hits there (window->childAt), which
//   keeps the moves and the release (the implicit grab); each event comes msPerStep after the one
//   before (event timestamps only: nothing waits);
// - wheel: a mouse wheel notch, or a touchpad swipe (a run of pixel deltas between its begin and end
//   phases), to the widget under the pointer;
// - keys: to the focus widget, or the window when nothing has the focus.
// Positions are in the window's coordinates; each event is mapped afresh, so a pressed widget that
// moves under the pointer (a page that follows the drag) still gets the pointer's true position.
class PointerDrag
{
public:
    explicit PointerDrag(QWidget *window, int msPerStep = 16);
    // Presses at start at once (the form of a single drag).
    PointerDrag(QWidget *window, const QPoint &start, int msPerStep);

    QWidget *widget() const { return m_target; }
    // The widget a real pointer hits at pos.
    QWidget *hit(const QPoint &pos) const;

    void press(const QPoint &pos);
    void moveTo(const QPoint &pos);
    void releaseAt(const QPoint &pos);
    // A press, `steps` even moves to `to`, and the release there.
    void drag(const QPoint &from, const QPoint &to, int steps = 10);
    void click(const QPoint &pos);
    // A double click: a click, then at once a second press (the widget hit then gets it and the
    // double-click event) and its release.
    void doubleClick(const QPoint &pos);

    // One notch of a mouse wheel (angleDelta (0, -120) turns down), with the keys held.
    void wheel(const QPoint &pos, const QPoint &angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A touchpad swipe: a begin phase, `events` updates of pixelDelta each, and the end phase.
    void swipe(const QPoint &pos, const QPoint &pixelDelta, int events = 10);

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Types Latin-1 text one key at a time, each to whatever has the focus when it is pressed.
    void type(const QString &text);

private:
    QPoint local(const QPoint &pos) const;
    QWidget *keyTarget() const;
    void sendMouse(QEvent::Type type, const QPoint &pos, Qt::MouseButton button);
    void sendWheel(const QPoint &pos, const QPoint &pixelDelta, const QPoint &angleDelta,
                   Qt::ScrollPhase phase, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    QWidget *m_window;
    QPointer<QWidget> m_target;
    int m_msPerStep;
    Qt::MouseButtons m_buttons;
};

inline PointerDrag::PointerDrag(QWidget *window, int msPerStep) : m_window(window), m_msPerStep(msPerStep) {}

inline PointerDrag::PointerDrag(QWidget *window, const QPoint &start, int msPerStep)
    : PointerDrag(window, msPerStep)
{
    press(start);
}

inline QWidget *PointerDrag::hit(const QPoint &pos) const
{
    QWidget *child = m_window->childAt(pos);
    return child ? child : m_window;
}

inline QPoint PointerDrag::local(const QPoint &pos) const
{
    return m_target->mapFrom(m_window, pos);
}

// The event QTest::mousePress/mouseMove/mouseRelease make for a widget (spontaneous, through the
// application, its timestamp on QTest's mouse clock), also at the widget's own origin, which QTest
// reads as "the centre".
inline void PointerDrag::sendMouse(QEvent::Type type, const QPoint &pos, Qt::MouseButton button)
{
    // A pressed widget that went away leaves the pointer to the widget under it, as the window does.
    if (!m_target)
        m_target = hit(pos);
    if (type == QEvent::MouseButtonPress)
        m_buttons |= button;
    else if (type == QEvent::MouseButtonRelease)
        m_buttons &= ~button;
    const QPoint at = local(pos);
    QMouseEvent event(type, QPointF(at), QPointF(m_target->mapToGlobal(at)), button, m_buttons,
                      Qt::NoModifier);
    QTest::lastMouseTimestamp += m_msPerStep;
    event.setTimestamp(quint64(QTest::lastMouseTimestamp));
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(m_target, &event);
}

inline void PointerDrag::press(const QPoint &pos)
{
    m_target = hit(pos);
    sendMouse(QEvent::MouseButtonPress, pos, Qt::LeftButton);
}

inline void PointerDrag::moveTo(const QPoint &pos)
{
    sendMouse(QEvent::MouseMove, pos, Qt::NoButton);
}

inline void PointerDrag::releaseAt(const QPoint &pos)
{
    sendMouse(QEvent::MouseButtonRelease, pos, Qt::LeftButton);
    // Far enough apart that the next press is no double click.
    QTest::lastMouseTimestamp += 1000;
}

inline void PointerDrag::drag(const QPoint &from, const QPoint &to, int steps)
{
    press(from);
    for (int i = 1; i <= steps; ++i)
        moveTo(from + (to - from) * i / steps);
    releaseAt(to);
}

inline void PointerDrag::click(const QPoint &pos)
{
    press(pos);
    releaseAt(pos);
}

inline void PointerDrag::doubleClick(const QPoint &pos)
{
    press(pos);
    sendMouse(QEvent::MouseButtonRelease, pos, Qt::LeftButton);
    press(pos);
    sendMouse(QEvent::MouseButtonDblClick, pos, Qt::LeftButton);
    releaseAt(pos);
}

inline void PointerDrag::sendWheel(const QPoint &pos, const QPoint &pixelDelta, const QPoint &angleDelta,
                                   Qt::ScrollPhase phase, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = hit(pos);
    const QPoint at = target->mapFrom(m_window, pos);
    QWheelEvent event(QPointF(at), QPointF(target->mapToGlobal(at)), pixelDelta, angleDelta, Qt::NoButton,
                      modifiers, phase, false);
    QTest::lastMouseTimestamp += m_msPerStep;
    event.setTimestamp(quint64(QTest::lastMouseTimestamp));
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

inline void PointerDrag::wheel(const QPoint &pos, const QPoint &angleDelta, Qt::KeyboardModifiers modifiers)
{
    sendWheel(pos, {}, angleDelta, Qt::NoScrollPhase, modifiers);
}

inline void PointerDrag::swipe(const QPoint &pos, const QPoint &pixelDelta, int events)
{
    sendWheel(pos, {}, {}, Qt::ScrollBegin);
    for (int i = 0; i < events; ++i)
        sendWheel(pos, pixelDelta, pixelDelta * 2, Qt::ScrollUpdate);
    sendWheel(pos, {}, {}, Qt::ScrollEnd);
}

inline QWidget *PointerDrag::keyTarget() const
{
    QWidget *focus = QApplication::focusWidget();
    return focus && (focus == m_window || m_window->isAncestorOf(focus)) ? focus : m_window;
}

inline void PointerDrag::key(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(keyTarget(), Qt::Key(key), modifiers);
}

inline void PointerDrag::type(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(keyTarget(), c.toLatin1());
}
