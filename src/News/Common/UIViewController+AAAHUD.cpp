/*
 * Forwards each HUD call to AAAHUD with the screen's view instead of a widget, passing duration
 * and message arguments through unchanged.
 */
#include "UIViewController+AAAHUD.h"

#include "Common/AAAHUD.h"

#include "UI/ViewController.h"

namespace {
QWidget *viewOf(ViewController *vc)
{
    // A null controller gives a null view, which is passed on to AAAHUD as it is.
    return vc ? vc->view() : nullptr;
}
} // namespace

ProgressHUD *Feedback::showProgressHUD(ViewController *vc)
{
    return AAAHUD::showProgressHUDToView(viewOf(vc));
}

ProgressHUD *Feedback::showProgressHUDWithDuration(ViewController *vc, double seconds)
{
    return AAAHUD::showProgressHUDToView(viewOf(vc), seconds);
}

ProgressHUD *Feedback::showMessageHUD(ViewController *vc, const QString &message)
{
    return AAAHUD::showMessageHUD(message, viewOf(vc));
}

ProgressHUD *Feedback::showMessageHUD(ViewController *vc, const QString &message, double seconds)
{
    return AAAHUD::showMessageHUD(message, viewOf(vc), seconds);
}

bool Feedback::hideHUD(ViewController *vc)
{
    // The result is whatever AAAHUD reports for that view.
    return AAAHUD::hideHUDForView(viewOf(vc));
}

bool Feedback::hideAllHUDs(ViewController *vc)
{
    return AAAHUD::hideAllHUDsForView(viewOf(vc));
}
