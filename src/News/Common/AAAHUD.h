#pragma once

#include <QString>

class ProgressHUD;
class QWidget;

// How the client puts feedback HUDs on a view: one HUD at a time per view (every show first hides the
// view's newest HUD), either a text-only message or a spinner, and every HUD hides itself, animated,
// after a duration in seconds. A HUD shown without a duration stays for kDefaultDuration (practically
// until it is hidden). Hidden HUDs fade out and remove themselves from the view.
//
// Messages are shown as plain text.
class AAAHUD
{
public:
    static constexpr double kDefaultDuration = 10000; // seconds

    // Replaces the view's newest HUD by a text-only HUD with the message; returns it (nullptr without a
    // view).
    static ProgressHUD *showMessageHUD(const QString &message, QWidget *view,
                                       double seconds = kDefaultDuration);
    // Replaces the view's newest HUD by a spinner without text; returns it (nullptr without a view).
    static ProgressHUD *showProgressHUDToView(QWidget *view, double seconds = kDefaultDuration);
    // Hides the newest HUD of the view, animated; false when the view has none.
    static bool hideHUDForView(QWidget *view);
    // Hides every HUD of the view, animated; false when the view has none.
    static bool hideAllHUDsForView(QWidget *view);
};
