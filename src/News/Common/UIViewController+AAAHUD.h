#pragma once

#include <QString>

class ProgressHUD;
class ViewController;

// The HUD calls of AAAHUD applied to a screen's view (which is loaded if it is not yet). The usual
// pattern: showProgressHUD() when a request starts, showMessageHUD(vc, outcome, seconds) when it ends;
// the message replaces the spinner.
namespace Feedback {
// A spinner that stays until hidden (AAAHUD::kDefaultDuration).
ProgressHUD *showProgressHUD(ViewController *vc);
ProgressHUD *showProgressHUDWithDuration(ViewController *vc, double seconds);
// A text-only message that stays until hidden (AAAHUD::kDefaultDuration).
ProgressHUD *showMessageHUD(ViewController *vc, const QString &message);
ProgressHUD *showMessageHUD(ViewController *vc, const QString &message, double seconds);
// Hides the newest HUD of the screen's view; false when it has none.
bool hideHUD(ViewController *vc);
// Hides every HUD of the screen's view; false when it has none.
bool hideAllHUDs(ViewController *vc);
} // namespace Feedback
