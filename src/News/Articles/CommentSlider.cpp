#include "CommentSlider.h"

#include "Common/UIView+Helper.h"

#include "UI/Animation.h"
#include "UI/PanGestureRecognizer.h"
#include "UI/Window.h"

#include <algorithm>

CommentSlider::CommentSlider(QWidget *page, std::function<QWidget *()> comments,
                             std::function<void()> brought, QObject *parent)
    : QObject(parent), m_page(page), m_comments(std::move(comments)), m_brought(std::move(brought))
{
    const QPointer<CommentSlider> self = this;
    m_pan = new PanGestureRecognizer(
        [self](PanGestureRecognizer *pan) {
            if (!self)
                return;
            // The translation from the press serves as the location: only differences are used.
            const QPointF location = pan->translation();
            switch (pan->state()) {
            case PanGestureRecognizer::State::Began:
                self->handle(PanState::Began, location);
                break;
            case PanGestureRecognizer::State::Changed:
                self->handle(PanState::Changed, location);
                break;
            case PanGestureRecognizer::State::Ended:
                self->handle(PanState::Ended, location);
                break;
            case PanGestureRecognizer::State::Cancelled:
                self->handle(PanState::Cancelled, location);
                break;
            case PanGestureRecognizer::State::Possible:
                break;
            }
        },
        this);
    // A sideways drag or touchpad swipe: to the left from rest, either way while the page is shifted.
    m_pan->setDirection(PanGestureRecognizer::Direction::Horizontal);
    m_pan->setShouldBegin(
        [self](PanGestureRecognizer *pan) { return self && self->shouldBegin(pan->translation()); });
    m_pan->setView(page);
}

bool CommentSlider::shouldBegin(const QPointF &translation) const
{
    if (!m_page || m_settling || !m_comments || !m_comments())
        return false;
    return translation.x() < 0 || m_page->x() < 0;
}

CommentSlider::~CommentSlider() = default;

qreal CommentSlider::width() const
{
    return m_page && m_page->width() > 0 ? m_page->width() : Window::screenSize().width();
}

void CommentSlider::reset()
{
    m_pan->cancel();
    if (!m_page)
        return;
    Animation::stopAll(m_page);
    Frame::setX(m_page, 0);
    if (QWidget *comments = m_comments ? m_comments() : nullptr) {
        Animation::stopAll(comments);
        Frame::setX(comments, width());
    }
}

void CommentSlider::handle(PanState state, const QPointF &location)
{
    QWidget *comments = m_comments ? m_comments() : nullptr;
    if (!m_page || !comments || m_settling)
        return;
    QWidget *page = m_page;
    const qreal w = width();
    switch (state) {
    case PanState::Began:
        m_lastTouchPoint = m_touchStartPoint = location;
        return;
    case PanState::Changed: {
        const qreal dx = location.x() - m_lastTouchPoint.x();
        m_lastTouchPoint = location;
        qreal pageX = page->x() + dx * 0.5;
        qreal commentX = comments->x() + dx;
        if (dx < 0) {
            pageX = std::max(pageX, -w / 2);
            commentX = std::max(commentX, 0.0);
        } else {
            pageX = std::min(pageX, 0.0);
            commentX = std::min(commentX, w);
        }
        Frame::setX(page, pageX);
        Frame::setX(comments, commentX);
        return;
    }
    case PanState::Ended:
        // Further than kPushDistance to the left brings the comments; every other end puts the page
        // back in place, also after a drag that went right and came back.
        settle(location.x() - m_touchStartPoint.x() < -kPushDistance);
        return;
    case PanState::Cancelled:
        settle(false);
        return;
    }
}

void CommentSlider::settle(bool bring)
{
    QWidget *comments = m_comments ? m_comments() : nullptr;
    if (!m_page || !comments)
        return;
    QWidget *page = m_page;
    const qreal w = width();
    const QPoint pageTo(bring ? int(-w / 2) : 0, page->y());
    const QPoint commentsTo(bring ? int(w / 2) : int(w), comments->y());
    if (page->pos() == pageTo && comments->pos() == commentsTo && !bring)
        return;
    m_settling = true;
    const QPointer<CommentSlider> self = this;
    Animation::animate(
        kSettleMs, 0, Animation::EaseInOut,
        {Animation::pos(page, pageTo), Animation::pos(comments, commentsTo)},
        [self, bring](bool) {
            if (!self)
                return;
            self->m_settling = false;
            if (bring && self->m_brought)
                self->m_brought();
        },
        this);
}
