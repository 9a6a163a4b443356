#pragma once

class AppDelegate;
class NavigationController;
class FakePushClient;
class Portal;
class QXTabBarViewController;
class VirtualClock;

// What a step of the screenshot tour works with: the launched client at one screen width, its fake
// push client (to deliver payloads), the virtual clock (to let delays and animations run) and the
// stand-in portal (to make a service slow or failing for a screen).
struct TourContext
{
    AppDelegate &app;
    VirtualClock &clock;
    FakePushClient &push;
    QXTabBarViewController &tabs;
    Portal &portal;
    int width;
};

// A prompt that came up meanwhile (the rating prompt, 90 s after launch on the tour's clock) goes, so
// the next picture shows the screen itself.
void dismissAlerts(TourContext &tour);

// Taps the first right button of the navigation bar, as a reader does to reach the screen behind it;
// false when the bar has none.
bool tapRightBarButton(NavigationController *navigation);
