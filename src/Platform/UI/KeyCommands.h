#pragma once

#include <Qt>

#include <functional>

class QWidget;
class Window;

// The window's keys: Esc (taken before the focused widget) closes what is on top and goes back one
// screen; Return answers an alert only with its default button; Ctrl+Return runs the submit action
// of the focused widget's layer; Tab and Shift+Tab move between the fields (and a pop-up's buttons) of
// the layer on top; the keys that the focused widget leaves turn the pages of the pager on
// show, scroll the list on show, and refresh it (F5, Ctrl+R).
//
// Esc, first that applies: the topmost pop-up on the overlay layer (an alert or action sheet is
// answered with the button that merely closes it, its dismissButtonIndex(); one without such a button
// waits for its answer; a pop-up window, the share sheet included, closes as OverlayWindow::dismiss()); a
// view with an escape action (setEscapeAction()) that can be seen; the frontmost navigation stack goes back
// one screen (the top screen's left bar item, else a pop); a presented screen closes (its left bar item, the
// close button, else a dismissal). Left and Right (Up and Down for a vertical pager) turn one page of the
// largest paging scroll view that can be seen.
namespace KeyCommands {

// What Esc does while the view can be seen (a guide's close button).
void setEscapeAction(QWidget *view, std::function<void()> action);

// Each returns false when nothing took the key.
bool escape(Window *window);
bool turnPage(Window *window, int key);
// Return while an alert or action sheet is on top: its default button, if it has one; the key goes
// no further either way.
bool confirm(Window *window);
// Tab (forward) and Shift+Tab: the next or previous focus stop of the layer on top, in reading
// order, round at the ends. Over a pop-up with none it moves nothing and takes the key all the same;
// false when a screen has no fields.
bool moveFocus(Window *window, bool forward);
// What Tab stops at: an editable text field that takes Tab, and on the overlay layer (alerts,
// sheets, pop-up cards) any enabled button; each shown and not faded out.
bool isFocusStop(const QWidget *widget, const Window *window);
// What Ctrl+Return does while the focus is in the view (a comment card sends).
void setSubmitAction(QWidget *view, std::function<void()> action);
// Ctrl+Return: the submit action of the focused widget or the nearest view around it that has one;
// false when none has.
bool submit(Window *window);
// PageDown, PageUp, Space (Shift+Space up), Down, Up, Home and End scroll the largest vertical list or
// web page that can be seen: a page (its height less a line), a line, or to an end. A list scrolls
// animated, as the reader's own scroll (ScrollView::scrollByReader): reaching its bottom, or a key down
// at its bottom, loads more. A web page scrolls whether or not it has the focus.
bool scrollList(Window *window, int key, Qt::KeyboardModifiers modifiers);
constexpr int kLineStep = 40;
// F5 and Ctrl+R: the largest list with a refresh that can be seen refreshes; without one, a web page
// that can be seen and could not be loaded loads again.
bool refresh(Window *window);

// The top of what the reader sees: the topmost shown child of the overlay layer, else the view of
// the topmost presented screen.
QWidget *layerOnTop(Window *window);
// A widget that takes typed text (line edits and text edits).
bool isField(const QWidget *widget);

// Whether a reader can see the widget: shown, not faded out, inside the window and, at its centre,
// not covered by another widget.
bool canBeSeen(const QWidget *widget);

} // namespace KeyCommands
