#include "InfiniteScrollingView.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

InfiniteScrollingView::InfiniteScrollingView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(width(), kHeight);
}

InfiniteScrollingView::~InfiniteScrollingView() = default;

void InfiniteScrollingView::startAnimating()
{
    if (m_state == State::Loading)
        return;
    m_state = State::Loading;
    if (!m_spin) {
        m_spin = new QVariantAnimation(this);
        m_spin->setStartValue(0.0);
        m_spin->setEndValue(360.0);
        m_spin->setDuration(1000);
        m_spin->setLoopCount(-1);
        connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            // Twelve spokes: the picture changes only when the leading spoke moves on.
            const qreal stepped = std::floor(value.toReal() / 30.0) * 30.0;
            if (stepped != m_angle) {
                m_angle = stepped;
                update();
            }
        });
    }
    m_spin->start();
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
        color.setAlphaF(1.0 - i / 14.0);
        pen.setColor(color);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, -5), QPointF(0, -10));
        painter.rotate(-30);
    }
}
