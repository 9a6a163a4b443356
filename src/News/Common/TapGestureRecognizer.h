#pragma once

#include "UI/ScrollView.h"

#include <QObject>
#include <QPointF>

#include <functional>

class QWidget;

// Recognises taps on a view: a left-button press and a release inside the view, with the pointer never
// further than kSlop from the press in between (as a push button's click). A press that moved further,
// a drag or a flick, is no tap wherever it ends. A double click is one tap: its second press is none. It
// takes the view's presses, so they do not reach the views beneath. The recogniser belongs to the view.
class TapGestureRecognizer : public QObject
{
public:
    using Action = std::function<void(TapGestureRecognizer *)>;
    // How far (in points) the pointer may wander between press and release of a tap: as far as a press
    // may move before it becomes a scroll view's drag.
    static constexpr qreal kSlop = ScrollView::kDragThreshold;

    TapGestureRecognizer(QWidget *view, Action action);

    QWidget *view() const { return m_view; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_view;
    Action m_action;
    bool m_pressed = false;
    bool m_moved = false;
    QPointF m_pressPosition;
};
