#include "LoginViewController.h"

#include "UserClient.h"

#include "Common/AAAHUD.h"
#include "Common/ButtonTableViewCell.h"
#include "Common/InputTableViewCell.h"
#include "Common/QXCommon.h"
#include "Common/QXNavigationController.h"
#include "Common/QXUser.h"
#include "Common/UIAlertView+BlockExtensions.h"

#include "Foundation/Scheduler.h"
#include "Network/HTTPError.h"
#include "Services/Services.h"
#include "Services/SocialClient.h"
#include "UI/BarButtonItem.h"
#include "UI/Label.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/TextField.h"
#include "UI/Window.h"

namespace {

constexpr qreal kRowHeight = 44;

[[maybe_unused]] const bool registered = [] {
    Storyboard::registerScreen("Main", "loginNav",
                               [] { return new QXNavigationController(new LoginViewController); });
    Storyboard::registerScreen("Main", "LoginViewController", [] { return new LoginViewController; });
    return true;
}();

InputTableViewCell *makeField(const QString &placeholder, bool secure)
{
    auto *cell = new InputTableViewCell;
    cell->textField()->setPlaceholderText(placeholder);
    cell->textField()->setSecureTextEntry(secure);
    return cell;
}

ButtonTableViewCell *makeButton(const QString &title)
{
    auto *cell = new ButtonTableViewCell;
    cell->titleLabel()->setText(title);
    return cell;
}

} // namespace

LoginViewController::LoginViewController() : TableViewController(TableView::Style::Grouped)
{
    navigationItem()->setTitle(QStringLiteral("登录"));
}

void LoginViewController::bindData(const QVariantMap &data)
{
    m_data = data;
}

void LoginViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    tableView()->setTableFooterView(new QWidget);
    navigationItem()->setLeftBarButtonItem(new BarButtonItem(
        QStringLiteral("取消"), BarButtonItem::Plain, [this] { cancel(); }, this));
    if (m_data.isEmpty()) {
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

    m_userNameCell = makeField(QStringLiteral("用户名"), false);
    m_passwordCell = makeField(QStringLiteral("密码"), true);
    m_userNameTextField = m_userNameCell->textField();
    m_passwordTextField = m_passwordCell->textField();
    connect(m_userNameTextField, &TextField::returnPressed, this,
            [this] { m_passwordTextField->setFocus(); });
    connect(m_passwordTextField, &TextField::returnPressed, this, [this] { login(); });
    m_loginButton = makeButton(QStringLiteral("登录"));
    m_qqLoginButton = makeButton(QStringLiteral("QQ登录"));
    for (TableViewCell *cell :
         {static_cast<TableViewCell *>(m_userNameCell), static_cast<TableViewCell *>(m_passwordCell),
          static_cast<TableViewCell *>(m_loginButton), static_cast<TableViewCell *>(m_qqLoginButton)})
        cell->setParent(view());
}

int LoginViewController::numberOfSections(TableView *)
{
    if (!m_data.isEmpty())
        return 2;
    return Services::social()->isQQInstalled() ? 3 : 2;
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

qreal LoginViewController::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kRowHeight;
}

void LoginViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == 1)
        login();
    else if (indexPath.section == 2)
        qqLogin();
}

void LoginViewController::cancel()
{
    if (navigationController())
        navigationController()->dismissViewControllerAnimated(true);
    else
        dismissViewControllerAnimated(true);
}

void LoginViewController::login()
{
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
    const QPointer<LoginViewController> self = this;
    UserClient::login(
        userName, password,
        [self](HTTPTask *, const QJsonValue &answer) {
            AAAHUD::hideHUDForView(Window::current());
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
            QXUser::loginWithData(*data);
            AAAHUD::showMessageHUD(UserClient::message(answer), Window::current(), kMessageSeconds);
            Scheduler::after(kCloseDelayMs, [self] {
                if (self)
                    self->cancel();
            });
        },
        [](HTTPTask *, const HTTPError &) {
            AAAHUD::hideHUDForView(Window::current());
            AAAHUD::showMessageHUD(QStringLiteral("登录失败，请重试！"), Window::current(), kMessageSeconds);
        });
}

void LoginViewController::qqLogin()
{
    // The QQ sign-in is offered only where the QQ application is installed (never on this system).
    ViewController *parent = presentingViewController();
    dismissViewControllerAnimated(false);
    Services::social()->loginWithQQ(parent ? parent->view() : nullptr, [](const SocialClient::Response &) {});
}
