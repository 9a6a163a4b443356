#pragma once

#include "Portal.h"

#include <QHash>

class UserService;

// The open service: "/api/add.ashx", a form POST that binds a QQ account ("key", its access token in
// "token", "app" = "mobileqq") to an own account of the user service. "action" = "exists" asks whether
// the QQ account is bound and signs the bound account in; "add" binds it to the account named in
// "nickName". Both answer {"uid", "token", "username"} of the own account, or {"uid": -1} when no
// account is bound (exists), the account is unknown or the QQ account is bound to another (add).
// Bindings live as long as the portal.
class OpenService
{
public:
    explicit OpenService(UserService &users);

    Portal::Reply handle(const Portal::Request &request);

    // The own account a QQ account is bound to; empty when none.
    QString boundAccount(const QString &qqKey) const { return m_bindings.value(qqKey); }

private:
    UserService &m_users;
    QHash<QString, QString> m_bindings; // QQ account -> own account name
};
