#pragma once

#include "UI/OverlayWindow.h"

// The shared dimmed pop-up window (black at 30 %): a tap on it, outside a card's controls, hides it.
// Hosts the comment input, the card codes and the task details.
class JVPopWindow : public OverlayWindow
{
    Q_OBJECT
public:
    static JVPopWindow *sharedWindow();

private:
    friend class OverlayWindow;
    JVPopWindow();
};
