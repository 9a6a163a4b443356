#pragma once

#include "Account/PortalPageViewController.h"

// The feedback page of the API host ("/app/?class=html5&temp=feedback"), reached by the segue "feedback" of
// the settings screen.
class FeedbackViewController : public PortalPageViewController
{
    Q_OBJECT
public:
    explicit FeedbackViewController(QObject *parent = nullptr);
};
