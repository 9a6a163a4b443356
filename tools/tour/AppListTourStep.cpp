#include "AppListTourStep.h"

#include "TourContext.h"

#include "Common/QXTabBarViewController.h"

#include "UI/NavigationController.h"
#include "UI/Storyboard.h"

TourStep appListStep()
{
    return {"app-list", [](TourContext &tour) {
                if (auto *presented = tour.tabs.presentedViewController())
                    presented->dismissViewControllerAnimated(false, nullptr);
                tour.tabs.setSelectedIndex(3);
                auto *navigation = qobject_cast<NavigationController *>(tour.tabs.selectedViewController());
                if (!navigation || !Storyboard::contains("Main", "AppsViewController"))
                    return;
                navigation->popToRootViewControllerAnimated(false);
                navigation->pushViewController(Storyboard::instantiate("Main", "AppsViewController"), false);
            }};
}
