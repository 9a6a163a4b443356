// The QQ sign-in and the binding of a QQ account to an own account at the open service.
#include "QXUser.h"

#include "AAAHUD.h"
#include "APIClient.h"
#include "QXCommon.h"
#include "UIAlertView+BlockExtensions.h"

#include "Common/Log.h"
#include "Foundation/DebugLog.h"
#include "Foundation/Json.h"
#include "Foundation/Settings.h"
#include "Network/HTTPError.h"
#include "Services/Services.h"
#include "Services/SocialClient.h"
#include "UI/ViewController.h"
#include "UI/Window.h"

#include <QJsonObject>
#include <QRegularExpression>

#include <limits>
#include <optional>

namespace {

// These keys are shared by the lookup info of qqBindingInfo and the request of bindQQAccount,
// which overwrites both.
const QString kAction = QStringLiteral("action");
const QString kNickName = QStringLiteral("nickName");

// The QQ lookup and the binding are both posted to this one endpoint of the open host.
QString openServiceUrl()
{
    return Settings::host(Settings::Host::Open) + QStringLiteral("/api/add.ashx");
}

// A user id of the service: an integral number, or a text of decimal digits, within 1 and the
// largest 53-bit integer; none for anything else (a fraction, a sign, blanks, an exponent).
std::optional<qint64> validUserId(const QJsonValue &value)
{
    // This is the largest integer a double holds exactly, 9007199254740991. For example, 12.0 and
    // "0012" give 12, while 12.5, "-3", " 12" and "9007199254740992" give none.
    constexpr qint64 kLargest = (qint64(1) << 53) - 1;
    qint64 id = 0;
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The bounds are checked before the cast, so the cast never sees an out-of-range value.
        // Comparing the cast back with the number then rejects fractions.
        if (number < 1 || number > double(kLargest) || number != double(qint64(number)))
            return std::nullopt;
        id = qint64(number);
    } else if (value.isString()) {
        // At most 16 digits keeps toLongLong in range. The range check below still drops 0 and
        // values past 53 bits.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,16}$"));
        const QString text = value.toString();
        if (!digits.match(text).hasMatch())
            return std::nullopt;
        id = text.toLongLong();
    } else {
        return std::nullopt;
    }
    if (id < 1 || id > kLargest)
        return std::nullopt;
    return id;
}

// Present: a text that is not empty.
QString presentText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // Anything but a string, a number included, reads as empty, and callers treat that as absent.
    return value.isString() ? value.toString() : QString();
}

// What the open service answered: refused when "uid" is below 0 (a non-dictionary reads as 0).
bool isRefused(const QJsonValue &answer)
{
    const QJsonValue uid = Json::object(answer).value(QStringLiteral("uid"));
    return Json::integer(uid) < 0;
}

void hideWindowHUD()
{
    // Hides the progress HUD on the key window, which the QQ sign-in shows while its request runs.
    AAAHUD::hideHUDForView(Window::current());
}

} // namespace

QString QXUser::avatarUrl(const QJsonValue &uid)
{
    // An invalid id gives an empty address. A valid one is written back in plain decimal, so
    // "0012" becomes uid=12.
    const std::optional<qint64> id = validUserId(uid);
    if (!id)
        return QString();
    return Settings::host(Settings::Host::Avatar) + QStringLiteral("/avatar.php?uid=%1&size=middle").arg(*id);
}

QVariantMap QXUser::qqBindingInfo(const QString &qqUserId, const QString &accessToken,
                                  const QString &userName)
{
    // The user name goes under both "nickName" and "name". The action "exists" marks this as the
    // lookup, and bindQQAccount replaces it with "add".
    return {
        {QStringLiteral("key"), qqUserId},
        {QStringLiteral("token"), accessToken},
        {kNickName, userName},
        {QStringLiteral("name"), userName},
        {QStringLiteral("app"), QStringLiteral("mobileqq")},
        {kAction, QStringLiteral("exists")},
    };
}

HTTPTask *QXUser::sendBinding(const QVariantMap &info, BindingAnswered answered, BindingFailed failed)
{
    return APIClient::sharedClient()->POST(
        openServiceUrl(), info,
        [answered = std::move(answered)](HTTPTask *, const QJsonValue &answer) {
            // The answered callback runs whether or not the session was updated, and refused
            // passes on the service's verdict.
            const bool refused = isRefused(answer);
            // Signed in only with the whole session: a token, a name and a user id of 1 or more.
            const QJsonObject object = Json::object(answer);
            const QString token = presentText(object, QStringLiteral("token"));
            const QString name = presentText(object, QStringLiteral("username"));
            const QJsonValue uid = object.value(QStringLiteral("uid"));
            const std::optional<qint64> id = validUserId(uid);
            if (!refused && !token.isEmpty() && !name.isEmpty() && id) {
                // beginReader gets the new user id before any session field changes.
                QXUser *user = sharedInstance();
                user->beginReader(QString::number(*id));
                // The token first, so that the session is signed in when its user id changes.
                user->setToken(token);
                user->setName(name);
                user->setUid(QString::number(*id));
                user->setAvatar(avatarUrl(uid));
                user->save();
            }
            if (answered)
                answered(refused, answer);
        },
        [failed = std::move(failed)](HTTPTask *, const HTTPError &error) {
            if (failed)
                failed(error);
        });
}

void QXUser::alertBindingFailure(const HTTPError &error)
{
    // The HUD is hidden first, then the error's description is shown as a message.
    hideWindowHUD();
    Alert::showMessage(error.description);
}

HTTPTask *QXUser::uploadQQInfo(const QVariantMap &info, std::function<void(const QJsonValue &answer)> success,
                               std::function<void()> failure)
{
    return sendBinding(
        info,
        [success = std::move(success), failure = std::move(failure)](bool refused, const QJsonValue &answer) {
            // A refused answer calls failure, which the QQ sign-in uses to offer creating or
            // binding an account. An accepted answer calls success with the answer.
            if (refused) {
                if (failure)
                    failure();
            } else if (success) {
                success(answer);
            }
        },
        &QXUser::alertBindingFailure);
}

void QXUser::qqLoginWithParentViewController(ViewController *parent)
{
    Services::social()->loginWithQQ(
        parent ? parent->view() : nullptr, [](const SocialClient::Response &response) {
            const SocialClient::Account &account = response.account;
            // Authorised only with the QQ account's id and access token.
            if (response.responseCode != SocialClient::Success || account.userId.isEmpty() ||
                account.accessToken.isEmpty()) {
                hideWindowHUD();
                Alert::showMessage(QStringLiteral("qq授权失败，请重试"));
                return;
            }
            // The HUD appears only after authorisation succeeds. It is hidden on every outcome
            // below: acceptance, refusal, or a transport error through alertBindingFailure.
            const QVariantMap info = qqBindingInfo(account.userId, account.accessToken, account.userName);
            AAAHUD::showProgressHUDToView(Window::current());
            uploadQQInfo(
                info, [](const QJsonValue &) { hideWindowHUD(); },
                [info] {
                    hideWindowHUD();
                    AlertView *alert =
                        Alert::initWithTitle(QStringLiteral("授权成功"), QString(),
                                             [info](int index) {
                                                 // Index 0 opens registration and index 1 the login,
                                                 // both with the QQ lookup info; any other index does
                                                 // nothing.
                                                 if (index == 0)
                                                     QXCommon::presentRegisterViewControllerWithData(info);
                                                 else if (index == 1)
                                                     QXCommon::presentLoginViewControllerWithData(info);
                                             },
                                             QStringLiteral("创建新账号"), {QStringLiteral("绑定已有账号")});
                    // Both buttons open a form: Esc leaves the choice open.
                    alert->setDismissButtonIndex(-1);
                    alert->show();
                });
        });
}

void QXUser::bindQQAccount(const QVariantMap &binding, BindCompletion done)
{
    // This works on a copy, so the caller's binding keeps its values while the session's name and
    // the action "add" replace any given ones.
    QVariantMap info = binding;
    info.insert(kNickName, m_name);
    info.insert(kAction, QStringLiteral("add"));
    // A retry still pending from an earlier call is cancelled before the new request goes out.
    Scheduler::cancel(m_bindRetry);
    // The user id at call time travels with the retry, so retryBinding can tell whether the
    // session has changed.
    const QString uid = m_uid;
    const QPointer<QXUser> self = this;
    sendBinding(
        info,
        [self, info, uid, done](bool refused, const QJsonValue &) {
            // A refusal schedules one retry after kBindRetryMs, tied to self, and done still
            // reports Refused at once.
            if (refused && self) {
                self->m_bindRetry = Scheduler::after(
                    kBindRetryMs, [self, info, uid] { self->retryBinding(info, uid); }, self);
            }
            if (done)
                done(refused ? BindResult::Refused : BindResult::Bound);
        },
        [done](const HTTPError &error) {
            alertBindingFailure(error);
            if (done)
                done(BindResult::Failed);
        });
}

void QXUser::retryBinding(const QVariantMap &info, const QString &uid)
{
    // Only for the user the binding was made for: another sign-in since then drops it.
    if (!getIsLoged() || m_uid != uid) {
        DebugLog::line(lcCommon(), QStringLiteral("QQ binding retry dropped: the signed-in user changed"));
        return;
    }
    // The retry reports nothing back to the first caller and schedules no further retry; its
    // outcome is only logged.
    sendBinding(
        info,
        [](bool refused, const QJsonValue &) {
            if (refused)
                DebugLog::line(lcCommon(), QStringLiteral("QQ binding retry refused"));
        },
        [](const HTTPError &error) {
            DebugLog::line(lcCommon(), QStringLiteral("QQ binding retry failed: error %1, status %2")
                                           .arg(int(error.code))
                                           .arg(error.httpStatus));
        });
}
