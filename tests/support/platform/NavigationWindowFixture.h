#pragma once

#include "TestDataFolder.h"

#include "Foundation/Scheduler.h"
#include "UI/NavigationController.h"
#include "UI/Window.h"

#include <optional>

// What screen tests on a navigation controller share: the virtual clock, a temporary data folder with
// fresh user defaults, and a window whose root is a navigation controller over a plain screen. A test
// class inherits it next to QObject, calls setUpNavigationWindow() in init() and
// tearDownNavigationWindow() in cleanup().
class NavigationWindowFixture
{
protected:
    enum class Show { KeyAndVisible, Plain };
    void setUpNavigationWindow(Show show = Show::KeyAndVisible);
    // Closes the window, lets 3 s of delays run and the deletions happen, then removes the folder and
    // the user defaults read from it.
    void tearDownNavigationWindow();

    std::optional<VirtualClock> clock;
    std::optional<TestDataFolder> folder;
    std::optional<Window> window;
    NavigationController *navigation = nullptr;
};
