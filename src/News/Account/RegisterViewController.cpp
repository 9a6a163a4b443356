#include "RegisterViewController.h"

#include "UserClient.h"

#include "Common/AAAHUD.h"
#include "Common/ButtonTableViewCell.h"
#include "Common/InputTableViewCell.h"
#include "Common/QXCommon.h"
#include "Common/QXNavigationController.h"
#include "Common/QXUser.h"
#include "Common/UIAlertView+BlockExtensions.h"

#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Network/HTTPError.h"
#include "Services/Services.h"
#include "Services/SocialClient.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/TextField.h"
#include "UI/Window.h"

namespace {

constexpr qreal kRowHeight = 44;
constexpr qreal kFooterHeight = 44;
constexpr int kFieldRows = 3;

[[maybe_unused]] const bool registered = [] {
    Storyboard::registerScreen("Main", "registerNav",
                               [] { return new QXNavigationController(new RegisterViewController); });
    Storyboard::registerScreen("Main", "RegisterViewController", [] { return new RegisterViewController; });
    return true;
}();

} // namespace

RegisterViewController::RegisterViewController() : TableViewController(TableView::Style::Grouped)
{
    navigationItem()->setTitle(QStringLiteral("注册"));
}

void RegisterViewController::bindData(const QVariantMap &data)
{
    m_data = data;
}

void RegisterViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    tableView()->setTableFooterView(new QWidget);
    m_agreedPolicy = true;
    navigationItem()->setLeftBarButtonItem(new BarButtonItem(
        QStringLiteral("取消"), BarButtonItem::Plain, [this] { cancel(); }, this));

    const QList<std::pair<QString, bool>> fields{{QStringLiteral("用户名"), false},
                                                 {QStringLiteral("密码"), true},
                                                 {QStringLiteral("确认密码"), true}};
    QList<TextField *> textFields;
    for (const auto &[placeholder, secure] : fields) {
        auto *cell = new InputTableViewCell;
        cell->setParent(view());
        cell->textField()->setPlaceholderText(placeholder);
        cell->textField()->setSecureTextEntry(secure);
        m_fieldCells << cell;
        textFields << cell->textField();
    }
    m_userNameTextField = textFields.at(0);
    m_passwordTextField = textFields.at(1);
    m_passwordCheckTextField = textFields.at(2);
    connect(m_userNameTextField, &TextField::returnPressed, this,
            [this] { m_passwordTextField->setFocus(); });
    connect(m_passwordTextField, &TextField::returnPressed, this,
            [this] { m_passwordCheckTextField->setFocus(); });
    connect(m_passwordCheckTextField, &TextField::returnPressed, this, [this] { doRegister(); });

    m_registerButton = new ButtonTableViewCell;
    m_registerButton->setParent(view());
    m_registerButton->titleLabel()->setText(QStringLiteral("注册"));
    m_qqLoginButton = new ButtonTableViewCell;
    m_qqLoginButton->setParent(view());
    m_qqLoginButton->titleLabel()->setText(QStringLiteral("QQ登录"));
}

int RegisterViewController::numberOfSections(TableView *)
{
    if (!m_data.isEmpty())
        return 1;
    return Services::social()->isQQInstalled() ? 2 : 1;
}

int RegisterViewController::numberOfRowsInSection(TableView *, int section)
{
    return section == 0 ? kFieldRows + 1 : 1;
}

TableViewCell *RegisterViewController::cellForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    if (indexPath.section != 0)
        return m_qqLoginButton;
    if (indexPath.row < m_fieldCells.size())
        return m_fieldCells.at(indexPath.row);
    return m_registerButton;
}

qreal RegisterViewController::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kRowHeight;
}

qreal RegisterViewController::heightForFooterInSection(TableView *, int section)
{
    return section == 0 ? kFooterHeight : 0;
}

QWidget *RegisterViewController::viewForFooterInSection(TableView *, int section)
{
    if (section != 0)
        return nullptr;
    auto *footer = new QWidget;
    footer->resize(int(tableView()->width()), int(kFooterHeight));
    auto *agreement = new Button(Button::Custom, footer);
    agreement->setTitle(QStringLiteral("☐ 我已阅读并同意"));
    agreement->setTitle(QStringLiteral("☑ 我已阅读并同意"), Button::Selected);
    agreement->setTitleColor(QColor(120, 120, 120));
    agreement->setTitleColor(QColor(120, 120, 120), Button::Selected);
    agreement->setSelected(m_agreedPolicy);
    agreement->setGeometry(15, 8, 130, 28);
    agreement->setHandler([this, agreement] { onAgreementButtonPressed(agreement); });
    m_agreementButton = agreement;
    auto *terms = new Button(Button::Custom, footer);
    terms->setTitle(QStringLiteral("服务及隐私条款"));
    terms->setTitleColor(QColor(40, 32, 73));
    terms->setGeometry(145, 8, 110, 28);
    terms->setHandler([this] { showPolicy(); });
    return footer;
}

void RegisterViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == 0 && indexPath.row == kFieldRows)
        doRegister();
    else if (indexPath.section == 1)
        qqLogin();
}

void RegisterViewController::cancel()
{
    if (navigationController())
        navigationController()->dismissViewControllerAnimated(true);
    else
        dismissViewControllerAnimated(true);
}

void RegisterViewController::onAgreementButtonPressed(Button *button)
{
    button->setSelected(!button->isSelected());
    m_agreedPolicy = button->isSelected();
}

void RegisterViewController::showPolicy()
{
    QXCommon::presentWebViewControllerWithURL(Settings::host(Settings::Host::Web) +
                                              QStringLiteral("/topic/about_blank/"));
}

void RegisterViewController::doRegister()
{
    const QString userName = m_userNameTextField ? m_userNameTextField->text() : QString();
    const QString password = m_passwordTextField ? m_passwordTextField->text() : QString();
    const QString check = m_passwordCheckTextField ? m_passwordCheckTextField->text() : QString();
    if (!m_agreedPolicy) {
        Alert::showMessage(QStringLiteral("请先同意枫果网服务及隐私条款"));
        return;
    }
    if (userName.isEmpty()) {
        Alert::showMessage(QStringLiteral("请输入用户名"));
        return;
    }
    if (password.isEmpty()) {
        Alert::showMessage(QStringLiteral("请输入登录密码"));
        return;
    }
    if (password != check) {
        Alert::showMessage(QStringLiteral("两次输入的密码不一致, 请检查"));
        return;
    }
    AAAHUD::showProgressHUDToView(Window::current());
    const QPointer<RegisterViewController> self = this;
    UserClient::registerUser(
        userName, password,
        [self](HTTPTask *, const QJsonValue &answer) {
            AAAHUD::hideHUDForView(Window::current());
            const QString message = UserClient::message(answer);
            // Accepted without the session's token and user id counts as refused: nothing is signed in.
            const std::optional<QVariantMap> data = UserClient::sessionData(answer);
            if (!message.isEmpty())
                AAAHUD::showMessageHUD(message, Window::current(), kMessageSeconds);
            if (!data)
                return;
            QXUser::loginWithData(*data);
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

void RegisterViewController::qqLogin()
{
    // Offered only where the QQ application is installed (never on this system); the screen stays.
    Services::social()->loginWithQQ(view(), [](const SocialClient::Response &) {});
}
