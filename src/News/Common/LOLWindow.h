#pragma once

#include "UI/OverlayWindow.h"

class ViewController;

// The shared dimmed pop-up window (black at 30 %) whose cards close it through their own buttons: a
// tap on the dimmed area does nothing. Hosts the points-reward and check-in cards.
class LOLWindow : public OverlayWindow
{
    Q_OBJECT
public:
    static LOLWindow *sharedWindow();

    // Shows the window with the card screen's view centred on it; the screen goes when the window
    // discards the card.
    void showCard(ViewController *card);
    // The plain white view of a card of that size, named for finding it on the window.
    static QWidget *makeCardView(const QString &name, const QSize &size);

private:
    friend class OverlayWindow;
    LOLWindow();
};
