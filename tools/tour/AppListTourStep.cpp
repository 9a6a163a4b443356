/*
 * Builds the tour step for the app list. It drops anything presented, switches to the tab at index
 * 3, pops that tab to its root and taps the root's right bar button.
 */
#include "AppListTourStep.h"

#include "TourContext.h"

#include "Common/QXTabBarViewController.h"

#include "Foundation/Scheduler.h"
#include "UI/NavigationController.h"

TourStep appListStep()
{
    return {"app-list", [](TourContext &tour) {
                if (auto *presented = tour.tabs.presentedViewController())
                    presented->dismissViewControllerAnimated(false, nullptr);
                tour.tabs.setSelectedIndex(3);
                auto *navigation = qobject_cast<NavigationController *>(tour.tabs.selectedViewController());
                if (!navigation)
                    return;
                navigation->popToRootViewControllerAnimated(false);
                // The settings screen's "应用推荐".
                tapRightBarButton(navigation);
                // 600 ms of virtual time lets the push run before the picture is taken.
                tour.clock.advance(600);
            }};
}
