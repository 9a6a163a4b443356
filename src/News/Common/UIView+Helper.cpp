/*
 * Reads and writes widget frames in points and finds tagged descendants. Each setter reads the
 * whole frame, changes one coordinate or size and writes it back, routing content children of a
 * ScrollView through contentFrame()/setContentFrame() and all other widgets through their
 * geometry. Each typed look-up is ViewTag::find followed by qobject_cast to the wanted class.
 */
#include "UIView+Helper.h"

#include "UI/ActivityIndicator.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/ScrollView.h"
#include "UI/TextField.h"
#include "UI/ViewTag.h"

namespace {
// The scroll view whose content holds the view, or nullptr.
ScrollView *contentOwner(const QWidget *view)
{
    // A content child's parent is the content layer, and that layer's parent is the scroll view; a
    // widget placed directly on the scroll view is not a content child.
    QWidget *layer = view ? view->parentWidget() : nullptr;
    auto *scroll = layer ? qobject_cast<ScrollView *>(layer->parentWidget()) : nullptr;
    return scroll && scroll->contentView() == layer ? scroll : nullptr;
}

// The frame in the parent's coordinates; the content frame for a content child of a scroll view.
QRectF frame(const QWidget *view)
{
    // A null view gives an empty rectangle, so every getter returns 0 for it and every setter
    // leaves it untouched.
    if (!view)
        return {};
    if (ScrollView *scroll = contentOwner(view))
        return scroll->contentFrame(view);
    return QRectF(view->geometry());
}

void setFrame(QWidget *view, const QRectF &frame)
{
    if (!view)
        return;
    if (ScrollView *scroll = contentOwner(view))
        scroll->setContentFrame(view, frame);
    else
        view->setGeometry(frame.toRect());
}
} // namespace

qreal Frame::x(const QWidget *view)
{
    return frame(view).x();
}

void Frame::setX(QWidget *view, qreal x)
{
    QRectF f = frame(view);
    // moveLeft keeps the width, so the right edge moves along with the left one.
    f.moveLeft(x);
    setFrame(view, f);
}

qreal Frame::y(const QWidget *view)
{
    return frame(view).y();
}

void Frame::setY(QWidget *view, qreal y)
{
    QRectF f = frame(view);
    f.moveTop(y);
    setFrame(view, f);
}

qreal Frame::width(const QWidget *view)
{
    return frame(view).width();
}

void Frame::setWidth(QWidget *view, qreal width)
{
    QRectF f = frame(view);
    // The left edge stays where it is, and the right edge moves.
    f.setWidth(width);
    setFrame(view, f);
}

qreal Frame::height(const QWidget *view)
{
    return frame(view).height();
}

void Frame::setHeight(QWidget *view, qreal height)
{
    QRectF f = frame(view);
    f.setHeight(height);
    setFrame(view, f);
}

qreal Frame::right(const QWidget *view)
{
    const QRectF f = frame(view);
    // Example: x 10 and width 30 give 40.
    return f.x() + f.width();
}

qreal Frame::bottom(const QWidget *view)
{
    const QRectF f = frame(view);
    return f.y() + f.height();
}

QWidget *Subview::viewWithTag(QWidget *view, int tag)
{
    return ViewTag::find(view, tag);
}

Label *Subview::labelViewWithTag(QWidget *view, int tag)
{
    // A tagged view of another class yields nullptr, the same as no view at all.
    return qobject_cast<Label *>(ViewTag::find(view, tag));
}

ImageView *Subview::imageViewWithTag(QWidget *view, int tag)
{
    return qobject_cast<ImageView *>(ViewTag::find(view, tag));
}

TextField *Subview::textFieldViewWithTag(QWidget *view, int tag)
{
    return qobject_cast<TextField *>(ViewTag::find(view, tag));
}

Button *Subview::buttonWithTag(QWidget *view, int tag)
{
    return qobject_cast<Button *>(ViewTag::find(view, tag));
}

ActivityIndicator *Subview::activityIndicatorViewWithTag(QWidget *view, int tag)
{
    return qobject_cast<ActivityIndicator *>(ViewTag::find(view, tag));
}
