/*
 * Backs AAAHUD with ProgressHUD: each show first hides the view's newest HUD, shows a new one and
 * schedules its animated hide after the duration in milliseconds.
 */
#include "AAAHUD.h"

#include "UI/ProgressHUD.h"

#include <cmath>

namespace {
qint64 toMilliseconds(double seconds)
{
    if (!(seconds > 0)) // also NaN
        return 0;
    // Capping at 1e15 ms before rounding keeps the result within qint64; the default 10000 s gives
    // 10,000,000 ms.
    constexpr double kMax = 1e15;
    return qint64(std::llround(std::min(seconds * 1000.0, kMax)));
}

ProgressHUD *showHUD(QWidget *view, ProgressHUD::Mode mode, const QString &text, double seconds)
{
    if (!view)
        return nullptr;
    ProgressHUD::hideHUDForView(view, true);
    auto *hud = new ProgressHUD(view);
    hud->setMode(mode);
    hud->setText(text);
    hud->show(true);
    hud->hide(true, toMilliseconds(seconds));
    return hud;
}
} // namespace

ProgressHUD *AAAHUD::showMessageHUD(const QString &message, QWidget *view, double seconds)
{
    return showHUD(view, ProgressHUD::Text, message, seconds);
}

ProgressHUD *AAAHUD::showProgressHUDToView(QWidget *view, double seconds)
{
    return showHUD(view, ProgressHUD::Indeterminate, QString(), seconds);
}

bool AAAHUD::hideHUDForView(QWidget *view)
{
    return ProgressHUD::hideHUDForView(view, true);
}

bool AAAHUD::hideAllHUDsForView(QWidget *view)
{
    // The call returns how many HUDs it hid, so any count above zero means the view had one.
    return ProgressHUD::hideAllHUDsForView(view, true) > 0;
}
