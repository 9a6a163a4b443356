#pragma once

#include "UI/NavigationController.h"

// The navigation controller of the tabs and of every modally presented screen: its bar is opaque.
class QXNavigationController : public NavigationController
{
    Q_OBJECT
public:
    explicit QXNavigationController(ViewController *root = nullptr, QObject *parent = nullptr);

protected:
    void viewDidLoad() override;
};
