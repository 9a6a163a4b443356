#pragma once

#include "StoryboardSegue.h"

#include <QString>

#include <functional>

class QObject;
class ViewController;

// The registry that stands in for storyboards: screens made by storyboard name and identifier, and
// segues by identifier for a source screen. Areas register their screens at start-up; code that opens
// a screen of another area asks for it by name and needs none of its headers.
//
//   Storyboard::registerScreen("Main", "loginNav", [] { return new NavigationController(new
//   LoginViewController); }); ViewController *login = Storyboard::instantiate("Main", "loginNav");
class Storyboard
{
public:
    using Factory = std::function<ViewController *()>;

    // A later registration under the same names replaces the earlier one.
    static void registerScreen(const QString &storyboard, const QString &identifier, Factory factory);
    static void registerInitialScreen(const QString &storyboard, Factory factory);
    static bool contains(const QString &storyboard, const QString &identifier);

    // A new screen (owned by the caller), or nullptr with a warning for unknown names.
    static ViewController *instantiate(const QString &storyboard, const QString &identifier);
    static ViewController *instantiateInitial(const QString &storyboard);

    // A segue of the screens whose storyboard identifier or class name (or a base class's name) is
    // `source`. Performing it makes the destination, hands both to the source's prepareForSegue() and then
    // runs the performer.
    static void registerSegue(const QString &source, const QString &identifier, Factory destination,
                              StoryboardSegue::Performer performer = StoryboardSegue::push());
    static bool performSegue(ViewController *source, const QString &identifier, QObject *sender);
};
