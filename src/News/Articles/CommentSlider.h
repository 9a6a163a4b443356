#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

class PanGestureRecognizer;

// The swipe of the item pages (article, video) that pulls their comment screen in from the right: a
// sideways pan on the page (a pointer drag, or the touchpad's swipe, which also serves over the web
// content where a drag selects text) moves the page by half the finger's way and the comment view,
// which lies inside the page just right of the screen, by the whole way. While the comments move they
// are lifted out of the page (which clips its children) into the page's parent, above the page, so at
// the page's x of -W/2 they fill the window; at rest, and before `brought`, they are back inside it. It
// begins on a move to the left, or either way while the page is shifted. A swipe that ends more than 70 pt
// left of where it began slides the comments into place and then calls `brought` (the page pushes its comment
// screen); every other end, a cancelled pan included, slides the page back in place. While the slide runs,
// further swipes are ignored (one swipe, one screen). The page's view owns one recogniser; the comment view
// may change (`comments` gives the current one, or nullptr while there is none, which makes swipes do
// nothing).
class CommentSlider : public QObject
{
    Q_OBJECT
public:
    enum class PanState { Began, Changed, Ended, Cancelled };
    static constexpr int kSettleMs = 300;
    static constexpr qreal kPushDistance = 70;

    CommentSlider(QWidget *page, std::function<QWidget *()> comments, std::function<void()> brought,
                  QObject *parent = nullptr);
    ~CommentSlider() override;

    // Location in coordinates that do not move with the page; only differences are used.
    void handle(PanState state, const QPointF &location);
    bool isSettling() const { return m_settling; }
    // Cancels a running pan and puts the page at x 0 and the comment view at the page's width.
    void reset();

private:
    qreal width() const;
    bool shouldBegin(const QPointF &translation) const;
    // Slides the page and the comment view to the comments shown (then `brought`) or to rest.
    void settle(bool bring);
    // Moves the comment view from the page into the page's parent, above the page, same place on
    // screen; and back into the page at x (page coordinates).
    void liftOverPage(QWidget *comments);
    void settleInPage(QWidget *comments, qreal x);
    // The comment view's x in the page's coordinates, lifted or not.
    qreal commentsX(const QWidget *comments) const;

    QPointer<QWidget> m_page;
    std::function<QWidget *()> m_comments;
    std::function<void()> m_brought;
    PanGestureRecognizer *m_pan = nullptr;
    bool m_settling = false;
    QPointF m_lastTouchPoint;
    QPointF m_touchStartPoint;
};
