#pragma once

#include <QPointer>
#include <QWidget>

class Animation;

// The footer of a scroll view's infinite scrolling: a strip below the content that shows a spinning
// activity indicator while more content loads. The scroll view places it and runs its handler; see
// ScrollView::addInfiniteScrollingWithActionHandler.
class InfiniteScrollingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 60;
    enum class State { Stopped, Loading };

    explicit InfiniteScrollingView(QWidget *parent = nullptr);
    ~InfiniteScrollingView() override;

    State state() const { return m_state; }
    bool isAnimating() const { return m_state == State::Loading; }
    // Enters the loading state (spinner turning); the scroll view runs the handler when it triggers.
    void startAnimating();
    // Back to the stopped state: the next scroll to the bottom triggers again.
    void stopAnimating();

signals:
    void stateChanged(InfiniteScrollingView::State state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    State m_state = State::Stopped;
    QPointer<Animation> m_spin;
    qreal m_angle = 0;
};
