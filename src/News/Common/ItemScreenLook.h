#pragma once

#include <QColor>
#include <QPointer>

#include <concepts>
#include <functional>

class Button;
class ViewController;

// The look that the item screens share (the article page, the comment screen): the light grey
// background and, in the navigation bar, the 30 x 30 "item_back" button that goes back. A screen opened
// by the push presenter already has its close button as the left item when its view loads; that button
// stays and no back button is added.
namespace ItemScreenLook {

inline const QColor kBackground{246, 246, 246};

// Unless the navigation item has a left item, sets the back button running goBack. Returns the back
// button, or nullptr when the left item was kept.
Button *addBackButton(ViewController *vc, std::function<void()> goBack);

// Fills the screen's view with kBackground and adds the back button as above.
Button *setUp(ViewController *vc, std::function<void()> goBack);

// A method of the screen as goBack, run only while the screen exists:
//   ItemScreenLook::setUp(this, &NewsDetailViewController::pop);
template <class Screen, class Owner>
requires std::derived_from<Screen, ViewController> && std::derived_from<Screen, Owner> std::function<void()>
whileAlive(Screen *vc, void (Owner::*goBack)())
{
    QPointer<Screen> screen(vc);
    return [screen, goBack] {
        if (screen)
            (screen.data()->*goBack)();
    };
}

template <class Screen, class Owner> Button *addBackButton(Screen *vc, void (Owner::*goBack)())
{
    return addBackButton(static_cast<ViewController *>(vc), whileAlive(vc, goBack));
}

template <class Screen, class Owner> Button *setUp(Screen *vc, void (Owner::*goBack)())
{
    return setUp(static_cast<ViewController *>(vc), whileAlive(vc, goBack));
}

} // namespace ItemScreenLook
