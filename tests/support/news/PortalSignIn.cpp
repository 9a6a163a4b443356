/*
 * Signs a user in by posting the login form to the user host's action endpoint and lets QXUser
 * load the session from the answer's data object. It then reports the session's signed-in flag to
 * the callback. sampleUser() makes this a blocking call by waiting until the callback has set its
 * flag.
 */
#include "PortalSignIn.h"

#include "Common/APIClient.h"
#include "Common/QXUser.h"
#include "UserService.h"
#include "Wait.h"

#include "Foundation/Settings.h"

#include <QJsonObject>

#include <optional>

void PortalSignIn::start(const QString &userName, const QString &password, std::function<void(bool)> done)
{
    const QVariantMap form{{QStringLiteral("t"), QStringLiteral("login")},
                           {QStringLiteral("userName"), userName},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("loginmode"), QStringLiteral("username")},
                           {QStringLiteral("platform"), QStringLiteral("mobile")}};
    APIClient::sharedClient()->POST(
        Settings::host(Settings::Host::User) + QStringLiteral("/api/action.ashx"), form,
        [done](HTTPTask *, const QJsonValue &answer) {
            const QJsonValue data = answer.toObject().value(QStringLiteral("data"));
            // When data is missing or not an object, the session stays as it was, so done reports
            // whatever QXUser already held.
            if (data.isObject())
                QXUser::loginWithData(data.toObject().toVariantMap());
            // The result is the shared session's flag, not any success field in the answer.
            done(QXUser::sharedInstance()->getIsLoged());
        },
        [done](HTTPTask *, const HTTPError &) { done(false); });
}

bool PortalSignIn::sampleUser()
{
    std::optional<bool> signedIn;
    start(UserService::SampleUserName, UserService::SamplePassword, [&signedIn](bool ok) { signedIn = ok; });
    return waitFor([&signedIn] { return signedIn.has_value(); }) && QXUser::sharedInstance()->getIsLoged();
}
