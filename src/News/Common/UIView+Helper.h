#pragma once

#include <QtGlobal>

class ActivityIndicator;
class Button;
class ImageView;
class Label;
class QWidget;
class TextField;

// Frame accessors of views, in points, and typed look-ups of a view by tag.
//
// The frame of a view is its rectangle in its parent's coordinates; for a content child of a
// ScrollView (a child of its contentView()) it is the content frame (ScrollView::contentFrame and
// setContentFrame), so that values read and written here do not depend on the scroll position.
namespace Frame {
qreal x(const QWidget *view);
void setX(QWidget *view, qreal x); // keeps origin y and the size
qreal y(const QWidget *view);
void setY(QWidget *view, qreal y); // keeps origin x and the size
qreal width(const QWidget *view);
void setWidth(QWidget *view, qreal width); // keeps the origin and the height
qreal height(const QWidget *view);
void setHeight(QWidget *view, qreal height); // keeps the origin and the width
qreal right(const QWidget *view);            // x + width
qreal bottom(const QWidget *view);           // y + height
} // namespace Frame

namespace Subview {
// The first view with the tag (ViewTag::find: the view itself, then its descendants depth first).
QWidget *viewWithTag(QWidget *view, int tag);
// The same, as the given class; nullptr when there is none or it is of another class.
Label *labelViewWithTag(QWidget *view, int tag);
ImageView *imageViewWithTag(QWidget *view, int tag);
TextField *textFieldViewWithTag(QWidget *view, int tag);
Button *buttonWithTag(QWidget *view, int tag);
ActivityIndicator *activityIndicatorViewWithTag(QWidget *view, int tag);
} // namespace Subview
