#pragma once

#include <functional>

class QWidget;
class Window;

// The window's keys: Esc (taken before the focused widget) closes what is on top and goes back one
// screen; the arrow keys (when the focused widget leaves them) turn the pages of the pager on show.
//
// Esc, first that applies: the pop-up on the overlay layer (an alert or action sheet with a cancel
// button is answered with it; one without waits for its answer; a pop-up window hides); a view with
// an escape action (setEscapeAction()) that can be seen; the frontmost navigation stack goes back one
// screen (the top screen's left bar item, else a pop); a presented screen closes (its left bar item,
// the close button, else a dismissal). Left and Right (Up and Down for a vertical pager) turn one page
// of the largest paging scroll view that can be seen.
namespace KeyCommands {

// What Esc does while the view can be seen (a guide's close button).
void setEscapeAction(QWidget *view, std::function<void()> action);

// Each returns false when nothing took the key.
bool escape(Window *window);
bool turnPage(Window *window, int key);

// Whether a reader can see the widget: shown, not faded out, inside the window and, at its centre,
// not covered by another widget.
bool canBeSeen(const QWidget *widget);

} // namespace KeyCommands
