/*
 * Runs the whole tour once for one screen size and reports whether the caller's check accepted
 * every step. Fake push, social, analytics and keychain services are installed first, and the
 * shared user is reset. The app is then launched and its window sized. Each step runs in order,
 * followed by its settle time on the virtual clock and then the `shown` callback. The app lives in
 * an inner scope, so it is destroyed before the final settle and before the user, services and
 * portal failures are reset for the next width.
 */
#include "TourRun.h"

#include "TourContext.h"
#include "TourStep.h"

#include "AppDelegate.h"
#include "Common/QXCommon.h"
#include "Common/QXTabBarViewController.h"
#include "Common/QXUser.h"
#include "Portal.h"
#include "TestDataFolder.h"

#include "Foundation/Scheduler.h"
#include "Foundation/UserDefaults.h"
#include "Services/FakeAnalytics.h"
#include "Services/FakeKeychain.h"
#include "Services/FakePushClient.h"
#include "Services/FakeSocialClient.h"
#include "Services/Services.h"
#include "UI/Window.h"

#include <QApplication>

#include <memory>

namespace {
constexpr int kSettleMs = 1000;
} // namespace

bool runTour(const QSize &screen, Portal &portal,
             const std::function<bool(const TourStep &, TourContext &, Window *)> &shown)
{
    TestDataFolder data;
    VirtualClock clock;
    auto push = std::make_unique<FakePushClient>();
    // The reference is taken before the move, because afterwards Services owns the fake. It stays
    // valid only until Services::reset() at the end.
    FakePushClient &pushClient = *push;
    Services::setPush(std::move(push));
    Services::setSocial(std::make_unique<FakeSocialClient>());
    Services::setAnalytics(std::make_unique<FakeAnalytics>());
    Services::setKeychain(std::make_unique<FakeKeychain>());
    // A new session for each width, read from its own data folder.
    QXUser::resetSharedInstance();
    // This reader has answered the rating prompt already, so it does not come up over a later step.
    UserDefaults::standard().setValue(QStringLiteral("LastVersionKey"), QXCommon::bundleVersion());

    bool ok = true;
    {
        AppDelegate app;
        app.didFinishLaunching();
        Window *window = app.window();
        window->setScreenSize(screen);
        clock.advance(kSettleMs);
        auto *tabs = qobject_cast<QXTabBarViewController *>(window->rootViewController());
        TourContext context{app, clock, pushClient, *tabs, portal, screen.width()};
        for (const TourStep &step : tourSteps()) {
            step.run(context);
            clock.advance(step.settleMs);
            // `shown` is evaluated before `&& ok`, so a step that fails does not short-circuit the
            // callbacks of the steps after it.
            ok = shown(step, context, window) && ok;
        }
    }
    clock.advance(kSettleMs);
    QXUser::resetSharedInstance();
    Services::reset();
    portal.clearFailures();
    return ok;
}
