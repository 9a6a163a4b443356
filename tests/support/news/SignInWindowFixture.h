#pragma once

#include "PortalFixture.h"
#include "TestDataFolder.h"

#include "Foundation/Scheduler.h"
#include "UI/NavigationController.h"
#include "UI/ViewController.h"
#include "UI/Window.h"

#include <optional>

// What the tests of the sign-in screens share (login, registration, QQ sign-in): the virtual clock, a
// temporary data folder, the stand-in portal, a fake keychain and social client, no signed-in user,
// and a window over a plain screen that the screens are presented from. A test class inherits it next
// to QObject, calls setUpSignInWindow() in init() and tearDownSignInWindow() in cleanup().
class SignInWindowFixture
{
protected:
    // False when the portal did not start.
    [[nodiscard]] bool setUpSignInWindow();
    // Lets the alerts go, closes the window, forgets the user, runs the deletions and stops the portal.
    void tearDownSignInWindow();

    // The top screen of the navigation controller presented over the root screen, its view loaded,
    // after 0.5 s on the clock.
    template <typename Screen> Screen *presented()
    {
        auto *navigation =
            qobject_cast<NavigationController *>(window->rootViewController()->presentedViewController());
        auto *screen = navigation ? qobject_cast<Screen *>(navigation->topViewController()) : nullptr;
        if (screen)
            screen->view();
        clock->advance(500);
        return screen;
    }

    std::optional<VirtualClock> clock;
    std::optional<TestDataFolder> folder;
    std::optional<PortalFixture> portal;
    std::optional<Window> window;
};
