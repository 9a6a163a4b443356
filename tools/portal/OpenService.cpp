/*
 * Handles only the binding endpoint. Bindings are kept in m_bindings, and account checks and
 * session creation are left to UserService. A POST must carry all six form fields. Then key, token
 * and app are checked, and "action" picks a lookup or a binding. A found account is signed in and
 * its session fields are returned.
 */
#include "OpenService.h"

#include "UserService.h"

#include <QJsonObject>

namespace {

Portal::Reply unbound()
{
    return Portal::Reply::json(QJsonObject{{"uid", -1}});
}

} // namespace

OpenService::OpenService(UserService &users) : m_users(users) {}

Portal::Reply OpenService::handle(const Portal::Request &request)
{
    if (request.path != "/api/add.ashx")
        return Portal::Reply::refusal(404, "未知请求");
    if (request.method != "POST")
        return Portal::Reply::refusal(405, "请使用POST");
    // This loop checks only that each field is present. Empty values pass here and are answered
    // below as unbound rather than 400.
    for (const char *field : {"key", "token", "nickName", "name", "app", "action"}) {
        if (!request.hasForm(QString::fromLatin1(field)))
            return Portal::Reply::refusal(400, "参数错误");
    }
    const QString key = request.formValue("key");
    if (key.isEmpty() || request.formValue("token").isEmpty() || request.formValue("app") != "mobileqq")
        return unbound();
    const QString action = request.formValue("action");
    QString account;
    if (action == "exists") {
        account = m_bindings.value(key);
    } else if (action == "add") {
        account = request.formValue("nickName");
        const QString bound = m_bindings.value(key);
        // "add" refuses an unknown account and refuses a key already bound elsewhere. Binding the
        // same key to the same account again succeeds and signs in again. One own account may be
        // bound by several keys.
        if (!m_users.hasAccount(account) || (!bound.isEmpty() && bound != account))
            return unbound();
        m_bindings.insert(key, account);
    } else {
        return Portal::Reply::refusal(400, "未知请求");
    }
    // Reached with an empty account only by "exists" when the key has no binding.
    if (account.isEmpty())
        return unbound();
    const QJsonObject session = m_users.signInSession(account);
    return Portal::Reply::json(QJsonObject{{"uid", session.value("userid")},
                                           {"token", session.value("token")},
                                           {"username", session.value("username")}});
}
