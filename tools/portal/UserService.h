#pragma once

#include "Portal.h"

#include <QHash>
#include <QJsonObject>

class SampleData;

// The user service: "/api/action.ashx", a form POST whose "t" names the action: the sign-in ("t" =
// "login", with "userName", "password", "loginmode" = "username", "platform" = "mobile") and the
// registration ("t" = "register", with "userName", "password", "loginmode" = "username", "code" =
// "kelvo"), which signs the new account in. The sample account below exists from the start; registered
// accounts live as long as the portal. Every sign-in hands out a new token.
class UserService
{
public:
    explicit UserService(const SampleData &data);

    Portal::Reply handle(const Portal::Request &request);

    bool hasAccount(const QString &userName) const { return m_accounts.contains(userName); }
    // Signs an existing account in with a new token: the "data" of a sign-in answer ("username",
    // "token", "litpic", "userid"); empty for an unknown account.
    QJsonObject signInSession(const QString &userName);
    // Whether the token was handed out by a sign-in of that user id (every sign-in's token stays
    // valid while the portal runs).
    bool isSignedIn(const QString &uid, const QString &token) const;

    static constexpr const char *SampleUserName = "lolfan";
    static constexpr const char *SamplePassword = "demo1234";
    static constexpr int SampleUserId = 10086;

private:
    struct Account
    {
        QString password;
        int userId = 0;
    };
    Portal::Reply signIn(const QString &userName, const QString &message);

    const SampleData &m_data;
    int m_logins = 0;
    int m_nextUserId = SampleUserId + 1;
    QHash<QString, Account> m_accounts;
    QHash<QString, QString> m_tokenUsers; // token -> user id
};
