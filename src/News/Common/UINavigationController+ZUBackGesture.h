#pragma once

#include <QPointF>

class NavigationController;
class PanGestureRecognizer;

// The full-screen back gesture of a navigation controller: dragging anywhere on a pushed screen to the
// right moves it with the pointer while the previous screen lies beneath it, moving at half speed; on
// release at 80 pt or more the screen slides away and is popped, below that it slides back. A screen
// switches it on for its navigation controller while it is shown. While it is on, it is the one back
// gesture: the navigation controller's edge drag stands aside.
//
// Geometry for an offset x, with the screens' frame F (x 0, below the bar, the controller's width W):
// the top screen's view at F moved by x, the previous screen's view at F moved by x / 2 - W / 2.
//
// The state lives on the navigation controller: the flag and the start point as dynamic properties,
// the recogniser as a child object; every operation does nothing while the stack holds fewer than two
// screens.
namespace BackGesture {

constexpr qreal kReleaseDistance = 80;       // pt: a release at this offset or more pops
constexpr qreal kMaximumStartVelocity = 600; // pt/s to the right: a faster start is no back gesture
constexpr int kSlideMs = 350;                // a full slide, scaled by the distance left

bool enableBackGesture(const NavigationController *nav);
// On: the recogniser watches the navigation controller's view and the edge drag stands aside. Off: it
// stops watching (a drag under way slides back) and the edge drag takes its own setting again.
void setEnableBackGesture(NavigationController *nav, bool enabled);

// Made once, on first use.
PanGestureRecognizer *panGestureRecognizer(NavigationController *nav);

// The top view's position when the current drag began.
QPointF startPanPoint(const NavigationController *nav);
void setStartPanPoint(NavigationController *nav, const QPointF &point);

// The start rule: a drag begins only when it moves more sideways than up or down and its horizontal
// velocity is below kMaximumStartVelocity (so a quick flick to the right does not start it).
bool shouldBegin(const QPointF &translation, const QPointF &velocity);
// The rule applied to the recogniser's drag; also false while a slide runs or without a screen to go
// back to.
bool gestureRecognizerShouldBegin(NavigationController *nav, PanGestureRecognizer *recognizer);

// Follows the drag: Began stores the start point and puts the previous view beneath; each move lays
// both views out (never left of 0); Ended pops from 80 pt on and slides back below it; Cancelled
// slides back.
void panToBack(NavigationController *nav, PanGestureRecognizer *recognizer);

// Puts the previous screen's view beneath the top one.
void willShowPreViewController(NavigationController *nav);
// Slides both views, ease-in-out, to the offset W over kSlideMs x (W - x) / W, then pops without
// animation.
void showPreViewController(NavigationController *nav);
// Slides both views back to the offset 0 over kSlideMs x (W - x) / W, then takes the previous view away.
void hidePreViewController(NavigationController *nav);
// Places both views for the horizontal part of offset.
void layoutCurrentViewWithOffset(NavigationController *nav, const QPointF &offset);
// Whether a finishing or cancelling slide is running.
bool isSliding(const NavigationController *nav);

} // namespace BackGesture
