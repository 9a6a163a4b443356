/*
 * Sets up the clock, data folder, fresh user defaults and a navigation window in that order, and
 * removes them in reverse.
 */
#include "NavigationWindowFixture.h"

#include "ScreenTestHelpers.h"

#include "Foundation/UserDefaults.h"

void NavigationWindowFixture::setUpNavigationWindow(Show show)
{
    clock.emplace();
    folder.emplace();
    UserDefaults::resetStandard();
    window.emplace();
    navigation = new NavigationController(new ViewController);
    window->setRootViewController(navigation);
    if (show == Show::KeyAndVisible)
        window->makeKeyAndVisible();
    else
        window->show();
}

void NavigationWindowFixture::tearDownNavigationWindow()
{
    window.reset();
    // Cleared together with the window so nothing reads the pointer after the window is reset.
    navigation = nullptr;
    clock->advance(3000);
    ScreenTestHelpers::flushDeletes();
    folder.reset();
    UserDefaults::resetStandard();
    clock.reset();
}
