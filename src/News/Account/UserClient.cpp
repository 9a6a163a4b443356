/*
 * Builds the user service's sign-in and registration form posts on the shared APIClient and reads
 * their JSON answers. login and registerUser only assemble the fields and hand both callbacks to
 * POSTFields, returning its task. isSuccess judges an answer, sessionData takes a session
 * dictionary from it, and message reads the service's text. sessionData calls isSuccess first, so
 * an answer with a non-zero code never yields session data, even when its "data" looks complete.
 */
#include "UserClient.h"

#include "Foundation/Json.h"
#include "Foundation/Settings.h"

#include <QJsonObject>

namespace {

// Read from Settings on each call rather than kept, so each request uses the host Settings gives
// at that moment.
QString actionUrl()
{
    return Settings::host(Settings::Host::User) + QStringLiteral("/api/action.ashx");
}

} // namespace

HTTPTask *UserClient::login(const QString &userName, const QString &password, APIClient::Success success,
                            APIClient::Failure failure)
{
    // The fields go in this order; only "t" and the fifth field set sign-in apart from
    // registration.
    return APIClient::sharedClient()->POSTFields(actionUrl(),
                                                 {{QStringLiteral("t"), QStringLiteral("login")},
                                                  {QStringLiteral("userName"), userName},
                                                  {QStringLiteral("password"), password},
                                                  {QStringLiteral("loginmode"), QStringLiteral("username")},
                                                  {QStringLiteral("platform"), QStringLiteral("mobile")}},
                                                 std::move(success), std::move(failure));
}

HTTPTask *UserClient::registerUser(const QString &userName, const QString &password,
                                   APIClient::Success success, APIClient::Failure failure)
{
    return APIClient::sharedClient()->POSTFields(actionUrl(),
                                                 {{QStringLiteral("t"), QStringLiteral("register")},
                                                  {QStringLiteral("userName"), userName},
                                                  {QStringLiteral("password"), password},
                                                  {QStringLiteral("loginmode"), QStringLiteral("username")},
                                                  {QStringLiteral("code"), QStringLiteral("kelvo")}},
                                                 std::move(success), std::move(failure));
}

bool UserClient::isSuccess(const QJsonValue &answer)
{
    // Only a numeric code passes: {"code":0} is a success, while {"code":"0"}, {"code":1} or {}
    // fail the isDouble or zero check.
    const QJsonValue code = Json::object(answer).value(QStringLiteral("code"));
    return code.isDouble() && code.toDouble() == 0;
}

std::optional<QVariantMap> UserClient::sessionData(const QJsonValue &answer)
{
    // A refused answer ends here, before "data" is looked at.
    if (!isSuccess(answer))
        return std::nullopt;
    const QJsonValue data = answer.toObject().value(QStringLiteral("data"));
    if (!data.isObject())
        return std::nullopt;
    const QJsonObject object = data.toObject();
    const auto present = [&object](const char *key) {
        const QJsonValue value = object.value(QLatin1String(key));
        // A key counts only as a string or a number whose Json::string text is not empty. For
        // example {"token":"t1","userid":7} passes, while null, a bool, an array or "" fails.
        return (value.isString() || value.isDouble()) && !Json::string(value).isEmpty();
    };
    if (!present("token") || !present("userid"))
        return std::nullopt;
    // The whole "data" object is returned, including any keys beyond "token" and "userid".
    return object.toVariantMap();
}

QString UserClient::message(const QJsonValue &answer)
{
    const QJsonValue msg = Json::object(answer).value(QStringLiteral("msg"));
    return msg.isString() ? msg.toString() : QString();
}
