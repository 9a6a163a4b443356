#pragma once

#include "Common/APIClient.h"

#include <QJsonValue>
#include <QString>
#include <QVariantMap>

#include <optional>

// The user service ("/api/action.ashx" on the user host): sign-in and registration as form POSTs
// through APIClient (the APPID header, no "appid" field, never stored, no offline copy), the fields
// in the service's order ("t" first, then "userName", "password", "loginmode" and the last one). The
// password goes only into the request body: it is neither logged nor kept.
class UserClient
{
public:
    static HTTPTask *login(const QString &userName, const QString &password, APIClient::Success success,
                           APIClient::Failure failure);
    static HTTPTask *registerUser(const QString &userName, const QString &password,
                                  APIClient::Success success, APIClient::Failure failure);

    // Whether the answer's "code" is the number 0 (a text "0", another number or no code is a refusal).
    static bool isSuccess(const QJsonValue &answer);
    // The session data of an accepted answer: "data" as a dictionary, when its "token" and "userid"
    // are non-empty (a number as its text); none otherwise, so that no half-filled session is signed in.
    static std::optional<QVariantMap> sessionData(const QJsonValue &answer);
    // The answer's "msg" when it is a text; empty otherwise.
    static QString message(const QJsonValue &answer);
};
