#pragma once

#include "Account/PortalPageViewController.h"

// The contribution page of the API host ("/app/?class=html5&temp=submit"), reached by the segue "contribute"
// of the settings screen.
class ContributeViewController : public PortalPageViewController
{
    Q_OBJECT
public:
    explicit ContributeViewController(QObject *parent = nullptr);
};
