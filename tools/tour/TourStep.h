#pragma once

#include <QList>
#include <QString>

#include <functional>

struct TourContext;

// One screenshot of the tour: the step brings the client to a screen, then the tour lets settleMs of
// virtual time pass and writes "<width>-<name>.png". Steps run in order on the same launched client,
// so a step starts from where the one before it left off.
struct TourStep
{
    QString name;
    std::function<void(TourContext &)> run;
    // Virtual time let pass before the picture is taken (shorter for screens that show a passing HUD).
    int settleMs = 1000;
};

// The steps, in order. Add a screen by adding a step to the list in TourSteps.cpp.
QList<TourStep> tourSteps();
