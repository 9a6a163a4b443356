#pragma once

class AppDelegate;
class FakePushClient;
class QXTabBarViewController;
class VirtualClock;

// What a step of the screenshot tour works with: the launched client at one screen width, its fake
// push client (to deliver payloads) and the virtual clock (to let delays and animations run).
struct TourContext
{
    AppDelegate &app;
    VirtualClock &clock;
    FakePushClient &push;
    QXTabBarViewController &tabs;
    int width;
};
