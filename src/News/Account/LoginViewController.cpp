/*
 * Builds the login form (user name, password, login button, QQ sign-in) and checks the fields. It
 * sends the credentials through UserClient::login(). When the answer carries session data, it
 * signs in through signInAndBind() and closes the screen after a delay. Until the form is built
 * the table has no sections. A submitting flag blocks a second login while one is in flight. The
 * HUD on the current window shows the progress and the outcome.
 */
#include "LoginViewController.h"

#include "UserClient.h"

#include "Common/AAAHUD.h"
#include "Common/QXCommon.h"
#include "Common/QXNavigationController.h"
#include "Common/UIAlertView+BlockExtensions.h"

#include "Network/HTTPError.h"
#include "UI/BarButtonItem.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/Window.h"

namespace {

// Two "Main" entries: "loginNav" wraps a new login screen in a navigation controller, and
// "LoginViewController" gives the bare screen.
[[maybe_unused]] const bool registeredLoginViewController = [] {
    Storyboard::registerScreen("Main", "loginNav",
                               [] { return new QXNavigationController(new LoginViewController); });
    Storyboard::registerScreen("Main", "LoginViewController", [] { return new LoginViewController; });
    return true;
}();

} // namespace

LoginViewController::LoginViewController() : AccountFormViewController(QStringLiteral("登录")) {}

void LoginViewController::viewDidLoad()
{
    AccountFormViewController::viewDidLoad();
    if (!isBinding()) {
        navigationItem()->setRightBarButtonItem(new BarButtonItem(
            QStringLiteral("注册"), BarButtonItem::Plain,
            [this] {
                // The registration replaces this screen.
                dismissViewControllerAnimated(false, [] { QXCommon::presentRegisterViewController(); });
            },
            this));
    } else {
        // No registration offered while a QQ account is being bound.
        navigationItem()->setRightBarButtonItem(new BarButtonItem(QString(), BarButtonItem::Plain, {}, this));
    }
}

// The field order fixes the table: section 0 holds these two cells, sections 1 and 2 hold the two
// buttons.
void LoginViewController::buildForm()
{
    m_userNameCell = addField(QStringLiteral("用户名"), false);
    m_passwordCell = addField(QStringLiteral("密码"), true);
    m_userNameTextField = m_userNameCell->textField();
    m_passwordTextField = m_passwordCell->textField();
    m_loginButton = addButton(QStringLiteral("登录"));
    m_qqLoginButton = addButton(QStringLiteral("QQ登录"));
}

int LoginViewController::numberOfSections(TableView *)
{
    if (!isFormBuilt())
        return 0;
    // Without the QQ sign-in the count is 2, so section 2 is never asked for.
    return offersQQLogin() ? 3 : 2;
}

int LoginViewController::numberOfRowsInSection(TableView *, int section)
{
    return section == 0 ? 2 : 1;
}

TableViewCell *LoginViewController::cellForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    switch (indexPath.section) {
    case 0:
        return indexPath.row == 0 ? static_cast<TableViewCell *>(m_userNameCell)
                                  : static_cast<TableViewCell *>(m_passwordCell);
    case 1:
        return m_loginButton;
    default:
        return m_qqLoginButton;
    }
}

void LoginViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    // Rows of section 0 are the input fields and do nothing when selected.
    if (indexPath.section == 1)
        login();
    else if (indexPath.section == 2)
        qqLogin();
}

void LoginViewController::login()
{
    // A login already running makes this a no-op, whether it comes from the button or from Return.
    if (isSubmitting())
        return;
    const QString userName = m_userNameTextField ? m_userNameTextField->text() : QString();
    const QString password = m_passwordTextField ? m_passwordTextField->text() : QString();
    if (userName.isEmpty()) {
        Alert::showMessage(QStringLiteral("请输入用户名"));
        return;
    }
    if (password.isEmpty()) {
        Alert::showMessage(QStringLiteral("请输入密码"));
        return;
    }
    AAAHUD::showProgressHUDToView(Window::current());
    setSubmitting(true);
    // The request may outlive the screen, so the callbacks reach it only through this guarded
    // pointer.
    const QPointer<LoginViewController> self = this;
    UserClient::login(
        userName, password,
        [self, binding = data()](HTTPTask *, const QJsonValue &answer) {
            AAAHUD::hideHUDForView(Window::current());
            const bool signsIn = UserClient::isSuccess(answer) && UserClient::sessionData(answer);
            // After a sign-in the flag stays set, keeping the form locked until the screen closes;
            // every other outcome unlocks it.
            if (self && !signsIn)
                self->setSubmitting(false);
            // A refused login shows the service's message, or nothing when it is empty.
            if (!UserClient::isSuccess(answer)) {
                const QString message = UserClient::message(answer);
                if (!message.isEmpty())
                    Alert::showMessage(message);
                return;
            }
            // Accepted without the session's token and user id: nothing is signed in.
            const std::optional<QVariantMap> data = UserClient::sessionData(answer);
            if (!data) {
                AAAHUD::showMessageHUD(QStringLiteral("登录失败，请重试！"), Window::current(),
                                       kMessageSeconds);
                return;
            }
            // This callback runs later with the bind result: Bound shows "登录成功", Refused clears
            // every HUD, and any other result leaves the HUD as it is.
            const bool binds = signInAndBind(*data, binding, [](QXUser::BindResult result) {
                if (result == QXUser::BindResult::Bound)
                    AAAHUD::showMessageHUD(QStringLiteral("登录成功"), Window::current(), kMessageSeconds);
                else if (result == QXUser::BindResult::Refused)
                    AAAHUD::hideAllHUDsForView(Window::current());
            });
            // When signInAndBind() starts no bind, the service's own message is shown instead.
            if (!binds)
                AAAHUD::showMessageHUD(UserClient::message(answer), Window::current(), kMessageSeconds);
            if (self)
                self->closeAfter(kCloseDelayMs);
        },
        [self](HTTPTask *, const HTTPError &) {
            // A transport failure always unlocks the form and shows the generic retry message,
            // whatever the error is.
            if (self)
                self->setSubmitting(false);
            AAAHUD::hideHUDForView(Window::current());
            AAAHUD::showMessageHUD(QStringLiteral("登录失败，请重试！"), Window::current(), kMessageSeconds);
        });
}

void LoginViewController::qqLogin()
{
    // The login screen goes first: the sign-in runs from the screen that presented it.
    ViewController *parent = presentingViewController();
    dismissViewControllerAnimated(false);
    QXUser::qqLoginWithParentViewController(parent);
}
