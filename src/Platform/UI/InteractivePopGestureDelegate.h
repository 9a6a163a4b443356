#pragma once

// What a screen decides about its navigation controller's interactive pop (the drag from the left
// edge) while it is that gesture's delegate (NavigationController::setInteractivePopGestureDelegate).
// The implementer is a QObject; the navigation controller forgets it when it is destroyed.
//
// The navigation controller asks gestureRecognizerShouldBegin() when an edge drag would start: false
// leaves the screen where it is. The edge strip owns its touches (a drag that is no pop goes on to the
// view beneath), so no other recogniser shares them yet; the two pairwise answers say how the pop
// relates to a recogniser that would.
class InteractivePopGestureDelegate
{
public:
    enum class GestureKind {
        Pan,           // a drag anywhere on a view
        ScreenEdgePan, // a drag that starts at an edge of the screen
    };

    virtual ~InteractivePopGestureDelegate() = default;

    virtual bool gestureRecognizerShouldBegin() = 0;
    // Whether the pop may be recognised together with the other recogniser.
    virtual bool shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureKind other) = 0;
    // Whether the other recogniser waits for the pop to fail before it begins.
    virtual bool shouldBeRequiredToFailByGestureRecognizer(GestureKind other) = 0;
};
