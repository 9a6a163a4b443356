/*
 * The loading footer's spinner. startAnimating() and stopAnimating() switch the state, emit
 * stateChanged only on a real change, and start or stop a one-second looping animation. While
 * loading, the animation steps the angle through twelve 30-degree positions, and paintEvent()
 * draws twelve fading spokes rotated by it; in the stopped state nothing is drawn.
 */
#include "InfiniteScrollingView.h"

#include "UI/Animation.h"

#include <QPainter>

#include <cmath>

InfiniteScrollingView::InfiniteScrollingView(QWidget *parent) : QWidget(parent)
{
    // Clicks and scrolls pass through the footer to the list beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(width(), kHeight);
}

InfiniteScrollingView::~InfiniteScrollingView() = default;

void InfiniteScrollingView::startAnimating()
{
    if (m_state == State::Loading)
        return;
    m_state = State::Loading;
    m_spin = Animation::loop(
        1000,
        [this](qreal progress) {
            // Twelve spokes: the picture changes only when the leading spoke moves on.
            const qreal stepped = std::floor(progress * 12) * 30.0;
            // For example, progress 0.26 gives floor(3.12) = 3, which is 90 degrees, so the view
            // repaints at most twelve times per loop rather than on every animation tick.
            if (stepped != m_angle) {
                m_angle = stepped;
                update();
            }
        },
        this);
    update();
    emit stateChanged(m_state);
}

void InfiniteScrollingView::stopAnimating()
{
    if (m_state == State::Stopped)
        return;
    m_state = State::Stopped;
    if (m_spin)
        m_spin->stop();
    update();
    emit stateChanged(m_state);
}

void InfiniteScrollingView::paintEvent(QPaintEvent *)
{
    if (m_state != State::Loading)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(m_angle);
    QPen pen;
    pen.setWidthF(2.5);
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < 12; ++i) {
        QColor color(128, 128, 128);
        // Alpha falls from 1.0 on the leading spoke to 1 - 11/14, about 0.21, on the last one.
        color.setAlphaF(1.0 - i / 14.0);
        pen.setColor(color);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, -5), QPointF(0, -10));
        painter.rotate(-30);
    }
}
