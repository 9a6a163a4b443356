/*
 * Covers the current Window's overlay layer with a background colour and takes every mouse event,
 * so nothing below it is reached. show() moves it into that layer and fades it in, and hide()
 * fades it out and deletes its child cards. A left press released within the drag distance and
 * inside the window counts as a tap: it emits tapped() and, when tap-to-hide is set, hides the
 * window. A generation counter ties each fade-out's completion to the latest show() or hide(), so
 * a later show() keeps the window up.
 */
#include "OverlayWindow.h"

#include "UI/Animation.h"
#include "UI/PanGestureRecognizer.h"
#include "UI/Window.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

OverlayWindow::OverlayWindow(const QColor &background, QWidget *parent)
    : QWidget(parent), m_background(background)
{
    setAttribute(Qt::WA_NoSystemBackground);
    // The base hide is called so that construction does not run this class's own fading hide() and
    // willHide().
    QWidget::hide();
}

QWidget *OverlayWindow::hostLayer() const
{
    Window *window = Window::current();
    return window ? window->overlayLayer() : nullptr;
}

void OverlayWindow::attach()
{
    QWidget *layer = hostLayer();
    if (!layer || layer == m_layer)
        return;
    if (m_layer)
        m_layer->removeEventFilter(this);
    m_layer = layer;
    // setParent() hides a widget, so its visibility is read before the move and set again after
    // it.
    const bool visible = isVisibleTo(parentWidget());
    setParent(layer);
    setVisible(visible);
    setGeometry(layer->rect());
    // The filter lets the window follow every later resize of the layer.
    layer->installEventFilter(this);
}

void OverlayWindow::show()
{
    attach();
    // Without a window there is nothing to show over (and no top-level window of its own is made).
    if (!m_layer)
        return;
    ++m_generation;
    m_shown = true;
    setGeometry(m_layer->rect());
    raise();
    QWidget::show();
    // A running fade-out ends here (its cards go; the window stays up).
    Animation::stopAll(this);
    // The fade-in always starts from fully transparent, even when a fade-out was half done.
    Animation::setOpacity(this, 0);
    Animation::animate(kFadeMs, 0, Animation::EaseInOut, {Animation::opacity(this, 1)});
}

void OverlayWindow::hide()
{
    willHide();
    m_shown = false;
    m_pressed = false;
    // For example, after hide() takes generation 5 and show() moves it to 6, the completion sees 6
    // != 5 and leaves the window up.
    const quint64 generation = ++m_generation;
    QList<QPointer<QWidget>> cards;
    // Cards are collected now, so cards added after hide() survive; the QPointers turn cards
    // deleted meanwhile into null.
    for (QObject *child : children()) {
        if (auto *card = qobject_cast<QWidget *>(child); card && !card->isWindow())
            cards << card;
    }
    const QPointer<OverlayWindow> self = this;
    Animation::animate(kFadeMs, 0, Animation::EaseInOut, {Animation::opacity(this, 0)},
                       [self, cards, generation](bool) {
                           // Cards are deleted even when the window has since been shown again or
                           // destroyed.
                           for (const QPointer<QWidget> &card : cards)
                               delete card.data();
                           if (!self)
                               return;
                           // A show() since this hide() keeps the window up.
                           if (self->m_generation != generation)
                               return;
                           self->QWidget::hide();
                           self->didHide();
                       });
}

void OverlayWindow::dismiss()
{
    if (!m_shown)
        return;
    const QPointer<OverlayWindow> self = this;
    // A slot may delete or hide the window, so it is hidden only if it still exists and is still
    // shown.
    emit tapped();
    if (self && m_shown)
        hide();
}

void OverlayWindow::tapRecognizerHandler()
{
    hide();
}

void OverlayWindow::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    if (m_background.alpha() == 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

void OverlayWindow::mousePressEvent(QMouseEvent *event)
{
    // The window takes every press, so nothing below it is reached.
    m_pressed = event->button() == Qt::LeftButton;
    m_pressPosition = event->globalPosition();
    event->accept();
}

void OverlayWindow::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    // Past the drag distance the press is a drag, and a drag is never a tap, wherever it ends.
    const QPointF d = event->globalPosition() - m_pressPosition;
    if (m_pressed && std::hypot(d.x(), d.y()) > PanGestureRecognizer::kBeginDistance)
        m_pressed = false;
}

void OverlayWindow::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const QPointF d = event->globalPosition() - m_pressPosition;
    const bool tap = m_pressed && event->button() == Qt::LeftButton &&
                     std::hypot(d.x(), d.y()) <= PanGestureRecognizer::kBeginDistance &&
                     rect().contains(event->position().toPoint());
    m_pressed = false;
    // A tap during a fade-out, or after hide(), does nothing.
    if (!tap || !m_shown)
        return;
    const QPointer<OverlayWindow> self = this;
    emit tapped();
    // Without tap-to-hide, the tap only emits the signal.
    if (self && m_shown && m_tapToHide)
        tapRecognizerHandler();
}

bool OverlayWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_layer && event->type() == QEvent::Resize)
        setGeometry(m_layer->rect());
    // Passing the event on means the layer still receives its own resize.
    return QWidget::eventFilter(watched, event);
}
