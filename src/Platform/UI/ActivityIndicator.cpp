/*
 * Draws a spinner of twelve spokes whose opacity trails one leading spoke, driven by an endless
 * Animation loop. startAnimating() creates the loop and shows the widget; each tick of the loop
 * maps its progress to one of twelve phases in m_phase and repaints only when the phase changes.
 * stopAnimating() stops the loop and hides the widget when m_hidesWhenStopped is set. paintEvent()
 * reads m_phase and m_animating to shade each spoke.
 */
#include "ActivityIndicator.h"

#include "UI/Animation.h"

#include <QPainter>

ActivityIndicator::ActivityIndicator(Style style, QWidget *parent) : QWidget(parent), m_style(style)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Gray gets a mid grey and both White styles get white; setStyle() repeats this, so a colour
    // from setColor() is replaced by any later style change.
    m_color = style == Gray ? QColor(128, 128, 128) : QColor(Qt::white);
    resize(sizeHint());
    setVisible(false);
}

void ActivityIndicator::setStyle(Style style)
{
    m_style = style;
    m_color = style == Gray ? QColor(128, 128, 128) : QColor(Qt::white);
    // updateGeometry() lets layouts pick up the new sizeHint (37 or 20 px); the widget's own size
    // is not changed here.
    updateGeometry();
    update();
}

void ActivityIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize ActivityIndicator::sizeHint() const
{
    return m_style == WhiteLarge ? QSize(37, 37) : QSize(20, 20);
}

void ActivityIndicator::startAnimating()
{
    // A second start would create a second loop writing the same m_phase.
    if (m_animating)
        return;
    m_animating = true;
    // One turn of the twelve spokes a second; only a change of the leading spoke repaints.
    m_spin = Animation::loop(
        1000,
        [this](qreal progress) {
            // For example, progress 0.55 gives int(6.6) = 6; the % 12 keeps progress 1.0 from
            // giving 12.
            const int phase = int(progress * 12) % 12;
            if (phase != m_phase) {
                m_phase = phase;
                update();
            }
        },
        this);
    show();
}

void ActivityIndicator::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    // The QPointer reads null once the loop has deleted itself; stop() on a loop does not call the
    // step, so m_phase keeps its last value.
    if (m_spin)
        m_spin->stop();
    if (m_hidesWhenStopped)
        hide();
    update();
}

void ActivityIndicator::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // While stopped, visibility follows the flag at once; while animating, the widget is left as
    // it is.
    if (!m_animating)
        setVisible(!hides);
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    const qreal outer = side / 2.0;
    const qreal inner = outer * 0.45;
    painter.translate(width() / 2.0, height() / 2.0);
    QPen pen(m_color, std::max<qreal>(2.0, side / 10.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < 12; ++i) {
        // For example, m_phase 3 and spoke 5 give (3 - 5 + 12) % 12 = 10, so the alpha is
        // max(0.15, 1 - 10/12) ≈ 0.17.
        const int age = (m_phase - i + 12) % 12; // 0 = the leading spoke
        QColor color = m_color;
        // When stopped, every spoke is drawn at half alpha; this shows only when hidesWhenStopped
        // is off.
        color.setAlphaF(m_animating ? std::max(0.15, 1.0 - age / 12.0) : 0.5);
        pen.setColor(color);
        painter.setPen(pen);
        painter.save();
        painter.rotate(i * 30.0);
        // The outer end is pulled in by half the pen width so the round cap stays inside the
        // widget: at 20 px the pen is 2 wide and each spoke runs from 4.5 to 9 px out.
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer + pen.widthF() / 2));
        painter.restore();
    }
}
