/*
 * Registers the contribution page as the settings screen's "contribute" segue and points the
 * portal page at the API host's submission path, setting its title when it is made.
 */
#include "ContributeViewController.h"

#include "Foundation/Settings.h"
#include "UI/Storyboard.h"

namespace {
[[maybe_unused]] const bool registeredContributeViewController = [] {
    Storyboard::registerSegue(QStringLiteral("MoreIndexViewController"), QStringLiteral("contribute"),
                              [] { return new ContributeViewController; });
    return true;
}();
} // namespace

ContributeViewController::ContributeViewController(QObject *parent)
    : PortalPageViewController(
          QUrl(Settings::host(Settings::Host::Api) + QStringLiteral("/app/?class=html5&temp=submit")), parent)
{
    setTitle(QStringLiteral("投稿说明"));
}
