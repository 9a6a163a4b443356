#pragma once

#include <QSize>

#include <functional>

class Portal;
class Window;
struct TourContext;
struct TourStep;

// The screen sizes the tour shows: the three widths of the client's layouts.
inline constexpr QSize kTourScreens[] = {{320, 568}, {375, 667}, {414, 736}};

// Launches the client in a fresh data folder with a window of the screen size, runs every step of
// tourSteps() in order and, after each has settled, calls `shown` with the step, the context and the
// window. False when `shown` returned false for any step (every step runs all the same).
bool runTour(const QSize &screen, Portal &portal,
             const std::function<bool(const TourStep &, TourContext &, Window *)> &shown);
