#include "CommentSlider.h"

#include "Common/UIView+Helper.h"

#include "UI/Animation.h"
#include "UI/PanGestureRecognizer.h"
#include "UI/ViewController.h"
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
        settleInPage(comments, width());
    }
}

// The page clips its children, so while the comments move they lie over the page in the page's own
// parent, where they can cover the whole window; at rest they are back inside the page. The move is a
// lift: the embedded comment screen neither disappears nor appears for it.
void CommentSlider::liftOverPage(QWidget *comments)
{
    QWidget *holder = m_page ? m_page->parentWidget() : nullptr;
    if (!holder || comments->parentWidget() != m_page)
        return;
    ViewController::liftView(comments, holder);
}

void CommentSlider::settleInPage(QWidget *comments, qreal x)
{
    if (m_page && comments->parentWidget() != m_page && ViewController::liftedFrom(comments) == m_page)
        ViewController::landView(comments);
    Frame::setX(comments, x);
}

qreal CommentSlider::commentsX(const QWidget *comments) const
{
    // In the page's coordinates, wherever the comments lie now.
    return comments->parentWidget() == m_page ? comments->x() : comments->x() - m_page->x();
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
        liftOverPage(comments);
        return;
    case PanState::Changed: {
        const qreal dx = location.x() - m_lastTouchPoint.x();
        m_lastTouchPoint = location;
        qreal pageX = page->x() + dx * 0.5;
        qreal commentX = commentsX(comments) + dx;
        if (dx < 0) {
            pageX = std::max(pageX, -w / 2);
            commentX = std::max(commentX, 0.0);
        } else {
            pageX = std::min(pageX, 0.0);
            commentX = std::min(commentX, w);
        }
        Frame::setX(page, pageX);
        liftOverPage(comments);
        Frame::setX(comments, comments->parentWidget() == page ? commentX : pageX + commentX);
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
    const qreal commentsRest = bring ? int(w / 2) : int(w);
    if (page->pos() == pageTo && qFuzzyCompare(commentsX(comments), commentsRest) && !bring) {
        settleInPage(comments, commentsRest);
        return;
    }
    liftOverPage(comments);
    // Lifted, the comments move in the page's parent: to where the page's own x adds to their rest.
    const QPoint commentsTo(int(commentsRest) + (comments->parentWidget() == page ? 0 : pageTo.x()),
                            comments->y());
    m_settling = true;
    const QPointer<CommentSlider> self = this;
    const QPointer<QWidget> moved = comments;
    Animation::animate(
        kSettleMs, 0, Animation::EaseInOut,
        {Animation::pos(page, pageTo), Animation::pos(comments, commentsTo)},
        [self, bring, moved, commentsRest](bool) {
            if (!self)
                return;
            self->m_settling = false;
            if (moved)
                self->settleInPage(moved, commentsRest);
            if (bring && self->m_brought)
                self->m_brought();
        },
        this);
}
