#pragma once

#include <QString>

#include <functional>

// Signs a user of the stand-in portal in as the login screen does (the user service's form POST),
// filling the session from the answer, for tests of screens that need a real session token.
namespace PortalSignIn {
// done hears whether the session is signed in afterwards.
void start(const QString &userName, const QString &password, std::function<void(bool)> done);
// Signs the portal's sample user in and waits for the answer: true when the session is signed in.
bool sampleUser();
} // namespace PortalSignIn
