/*
 * A navigation controller whose bar is made opaque once its view loads.
 */
#include "QXNavigationController.h"

#include "UI/NavigationBar.h"
#include "UI/NavigationItem.h"

QXNavigationController::QXNavigationController(ViewController *root, QObject *parent)
    : NavigationController(root, parent)
{}

void QXNavigationController::viewDidLoad()
{
    NavigationController::viewDidLoad();
    navigationBar()->setTranslucent(false);
}
