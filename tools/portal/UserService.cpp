/*
 * Answers login and register posts against an in-memory account table seeded with one sample
 * account. handle checks path, method, action and required form fields, then either creates an
 * account or compares the password; both paths end in signIn, which issues a token through
 * signInSession. m_tokenUsers maps each token to a user id for isSignedIn, and a user may hold
 * several tokens at once.
 */
#include "UserService.h"

#include "SampleData.h"

#include <QCryptographicHash>
#include <QJsonObject>

UserService::UserService(const SampleData &data) : m_data(data)
{
    // The sample account exists before any request, so login works without registering.
    m_accounts.insert(SampleUserName, Account{SamplePassword, SampleUserId});
}

Portal::Reply UserService::handle(const Portal::Request &request)
{
    // Wrong path or method is refused with 404 or 405; every later problem is a JSON answer with
    // code 1 and a message.
    if (request.path != "/api/action.ashx")
        return Portal::Reply::refusal(404, "未知请求");
    if (request.method != "POST")
        return Portal::Reply::refusal(405, "请使用POST");
    const QString action = request.formValue("t");
    if (action != "login" && action != "register")
        return Portal::Reply::json(QJsonObject{{"code", 1}, {"msg", "未知请求"}});
    const QStringList fields = action == "login"
                                   ? QStringList{"userName", "password", "loginmode", "platform"}
                                   : QStringList{"userName", "password", "loginmode", "code"};
    // Fields must be present but may be empty; register checks emptiness itself, while login
    // relies on the password comparison.
    for (const QString &field : fields) {
        if (!request.hasForm(field))
            return Portal::Reply::json(QJsonObject{{"code", 1}, {"msg", "参数错误"}});
    }
    if (request.formValue("loginmode") != "username")
        return Portal::Reply::json(QJsonObject{{"code", 1}, {"msg", "参数错误"}});
    const QString userName = request.formValue("userName");
    const QString password = request.formValue("password");
    if (action == "register") {
        if (request.formValue("code") != "kelvo")
            return Portal::Reply::json(QJsonObject{{"code", 1}, {"msg", "参数错误"}});
        if (userName.isEmpty() || password.isEmpty())
            return Portal::Reply::json(QJsonObject{{"code", 1}, {"msg", "用户名和密码不能为空"}});
        if (m_accounts.contains(userName))
            return Portal::Reply::json(QJsonObject{{"code", 1}, {"msg", "用户名已存在"}});
        // Ids come from m_nextUserId, which then moves on by one, so each registration gets a new
        // id.
        const Account account{password, m_nextUserId++};
        m_accounts.insert(userName, account);
        return signIn(userName, "注册成功");
    }
    const auto found = m_accounts.constFind(userName);
    if (found == m_accounts.constEnd() || found->password != password)
        return Portal::Reply::json(QJsonObject{{"code", 1}, {"msg", "用户名或密码错误"}});
    return signIn(userName, "登录成功");
}

Portal::Reply UserService::signIn(const QString &userName, const QString &message)
{
    return Portal::Reply::json(QJsonObject{{"code", 0}, {"msg", message}, {"data", signInSession(userName)}});
}

QJsonObject UserService::signInSession(const QString &userName)
{
    const auto found = m_accounts.constFind(userName);
    if (found == m_accounts.constEnd())
        return {};
    // The token is the hex SHA-1 of login- plus the running sign-in count, so it differs each
    // time; earlier tokens of the same user still map to it.
    ++m_logins;
    const QByteArray token = QCryptographicHash::hash(QByteArray("login-") + QByteArray::number(m_logins),
                                                      QCryptographicHash::Sha1)
                                 .toHex();
    const QString uid = QString::number(found->userId);
    m_tokenUsers.insert(QString::fromLatin1(token), uid);
    return QJsonObject{{"username", userName},
                       {"token", QString::fromLatin1(token)},
                       {"litpic", m_data.host("avatar") + "/avatar.php?uid=" + uid + "&size=middle"},
                       {"userid", found->userId}};
}

bool UserService::isSignedIn(const QString &uid, const QString &token) const
{
    // Both must be non-empty, since an unknown token yields an empty uid that would otherwise
    // match an empty uid.
    return !token.isEmpty() && !uid.isEmpty() && m_tokenUsers.value(token) == uid;
}
