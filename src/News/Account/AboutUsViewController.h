#pragma once

#include "Account/PortalPageViewController.h"

// The about page of the main web site ("/topic/about_mabout/"), reached by the segue "us" of the settings
// screen and "AboutUsViewController" of the mine tab. Its back button pops it.
class AboutUsViewController : public PortalPageViewController
{
    Q_OBJECT
public:
    explicit AboutUsViewController(QObject *parent = nullptr);

    // The back button's action.
    void pop();
};
