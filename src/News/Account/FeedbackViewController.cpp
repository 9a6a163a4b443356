/*
 * Opens the API host's feedback page as a portal page titled "意见反馈", built by the "feedback" segue
 * of MoreIndexViewController.
 */
#include "FeedbackViewController.h"

#include "Foundation/Settings.h"
#include "UI/Storyboard.h"

namespace {
// The lambda runs once during static initialization, so the segue is registered before any screen
// asks for it.
[[maybe_unused]] const bool registeredFeedbackViewController = [] {
    Storyboard::registerSegue(QStringLiteral("MoreIndexViewController"), QStringLiteral("feedback"),
                              [] { return new FeedbackViewController; });
    return true;
}();
} // namespace

FeedbackViewController::FeedbackViewController(QObject *parent)
    : PortalPageViewController(
          QUrl(Settings::host(Settings::Host::Api) + QStringLiteral("/app/?class=html5&temp=feedback")),
          parent)
{
    setTitle(QStringLiteral("意见反馈"));
}
