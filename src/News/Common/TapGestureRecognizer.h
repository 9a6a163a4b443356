#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Recognises taps on a view: a left-button press and a release inside the view. It takes the view's
// presses, so they do not reach the views beneath. A press that a scroll view turns into a drag gets a
// release outside the view and is no tap. The recogniser belongs to the view.
class TapGestureRecognizer : public QObject
{
public:
    using Action = std::function<void(TapGestureRecognizer *)>;

    TapGestureRecognizer(QWidget *view, Action action);

    QWidget *view() const { return m_view; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_view;
    Action m_action;
    bool m_pressed = false;
};
