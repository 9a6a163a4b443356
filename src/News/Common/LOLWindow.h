#pragma once

#include "UI/OverlayWindow.h"

// The shared dimmed pop-up window (black at 30 %) whose cards close it through their own buttons: a
// tap on the dimmed area does nothing. Hosts the points-reward and check-in cards.
class LOLWindow : public OverlayWindow
{
    Q_OBJECT
public:
    static LOLWindow *sharedWindow();

private:
    friend class OverlayWindow;
    LOLWindow();
};
