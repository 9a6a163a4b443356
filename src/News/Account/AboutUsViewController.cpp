/*
 * Shows the about page, the Web host's /topic/about_mabout/ page loaded through
 * PortalPageViewController, with a white back arrow that pops the screen. The registration makes
 * the same constructor reachable as the Main storyboard's screen and from two segues.
 */
#include "AboutUsViewController.h"

#include "Foundation/Settings.h"
#include "UI/BarButtonItem.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"

#include <QIcon>
#include <QWidget>

namespace {
// Runs when this file's statics are initialised. The bool exists only so that the registration
// lambda runs.
[[maybe_unused]] const bool registeredAboutUsViewController = [] {
    const auto make = [] { return new AboutUsViewController; };
    Storyboard::registerScreen(QStringLiteral("Main"), QStringLiteral("AboutUsViewController"), make);
    Storyboard::registerSegue(QStringLiteral("MoreIndexViewController"), QStringLiteral("us"), make);
    Storyboard::registerSegue(QStringLiteral("MineViewController"), QStringLiteral("AboutUsViewController"),
                              make);
    return true;
}();
} // namespace

AboutUsViewController::AboutUsViewController(QObject *parent)
    : PortalPageViewController(
          QUrl(Settings::host(Settings::Host::Web) + QStringLiteral("/topic/about_mabout/")), parent)
{
    setTitle(QStringLiteral("关于我们"));
    auto *back = new BarButtonItem(QIcon(QStringLiteral(":/comments/item_back.svg")), BarButtonItem::Plain,
                                   [this] { pop(); });
    back->setTintColor(Qt::white);
    navigationItem()->setLeftBarButtonItem(back);
}

// Does nothing when the screen has no navigation controller.
void AboutUsViewController::pop()
{
    if (NavigationController *navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}
