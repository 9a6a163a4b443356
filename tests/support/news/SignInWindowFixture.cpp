/*
 * Builds the sign-in test environment in dependency order and takes it down in reverse, so the
 * window and the user are gone before the portal, folder and clock are.
 */
#include "SignInWindowFixture.h"

#include "Common/QXUser.h"
#include "ScreenTestHelpers.h"

#include "Services/FakeKeychain.h"
#include "Services/FakeSocialClient.h"
#include "Services/Services.h"

bool SignInWindowFixture::setUpSignInWindow()
{
    clock.emplace();
    folder.emplace();
    portal.emplace();
    Services::setKeychain(std::make_unique<FakeKeychain>());
    Services::setSocial(std::make_unique<FakeSocialClient>());
    QXUser::resetSharedInstance();
    window.emplace();
    window->setRootViewController(new ViewController);
    window->makeKeyAndVisible();
    return portal->isRunning();
}

void SignInWindowFixture::tearDownSignInWindow()
{
    ScreenTestHelpers::dismissAlerts();
    window.reset();
    QXUser::resetSharedInstance();
    // Runs the deletions queued by closing the window and dismissing alerts while the portal and
    // clock still exist.
    ScreenTestHelpers::flushDeletes();
    portal.reset();
    folder.reset();
    clock.reset();
}
