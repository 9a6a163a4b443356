#include "UserService.h"

#include "SampleData.h"

#include <QCryptographicHash>
#include <QJsonObject>

Portal::Reply UserService::handle(const Portal::Request &request)
{
    if (request.path != "/api/action.ashx")
        return Portal::Reply::refusal(404, "未知请求");
    if (request.method != "POST")
        return Portal::Reply::refusal(405, "请使用POST");
    if (request.formValue("t") != "login")
        return Portal::Reply::json(QJsonObject{{"code", 1}, {"msg", "未知请求"}});
    for (const char *field : {"userName", "password", "loginmode", "platform"}) {
        if (!request.hasForm(field))
            return Portal::Reply::json(QJsonObject{{"code", 1}, {"msg", "参数错误"}});
    }
    if (request.formValue("loginmode") != "username")
        return Portal::Reply::json(QJsonObject{{"code", 1}, {"msg", "参数错误"}});
    if (request.formValue("userName") != SampleUserName || request.formValue("password") != SamplePassword)
        return Portal::Reply::json(QJsonObject{{"code", 1}, {"msg", "用户名或密码错误"}});

    ++m_logins;
    const QByteArray token = QCryptographicHash::hash(QByteArray("login-") + QByteArray::number(m_logins),
                                                      QCryptographicHash::Sha1)
                                 .toHex();
    const QString uid = QString::number(SampleUserId);
    return Portal::Reply::json(QJsonObject{
        {"code", 0},
        {"msg", "登录成功"},
        {"data", QJsonObject{{"username", SampleUserName},
                             {"token", QString::fromLatin1(token)},
                             {"litpic", m_data.host("avatar") + "/avatar.php?uid=" + uid + "&size=middle"},
                             {"userid", SampleUserId}}},
    });
}
