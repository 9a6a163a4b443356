#include "UIViewController+AAAHUD.h"

#include "Common/AAAHUD.h"

#include "UI/ViewController.h"

namespace {
QWidget *viewOf(ViewController *vc)
{
    return vc ? vc->view() : nullptr;
}
} // namespace

ProgressHUD *HUD::showProgressHUD(ViewController *vc)
{
    return AAAHUD::showProgressHUDToView(viewOf(vc));
}

ProgressHUD *HUD::showProgressHUDWithDuration(ViewController *vc, double seconds)
{
    return AAAHUD::showProgressHUDToView(viewOf(vc), seconds);
}

ProgressHUD *HUD::showMessageHUD(ViewController *vc, const QString &message)
{
    return AAAHUD::showMessageHUD(message, viewOf(vc));
}

ProgressHUD *HUD::showMessageHUD(ViewController *vc, const QString &message, double seconds)
{
    return AAAHUD::showMessageHUD(message, viewOf(vc), seconds);
}

bool HUD::hideHUD(ViewController *vc)
{
    return AAAHUD::hideHUDForView(viewOf(vc));
}

bool HUD::hideAllHUDs(ViewController *vc)
{
    return AAAHUD::hideAllHUDsForView(viewOf(vc));
}
