/*
 * Builds the sign-up form on the shared account-form base: three text fields and a register button
 * in the first section, an optional QQ sign-in section, and a footer with the agreement toggle and
 * a link to the terms. Submitting checks the fields locally and sends the registration. An answer
 * carrying session data is handed to signInAndBind, after which either cancel() runs from the
 * binding's callback or closeAfter is scheduled.
 */
#include "RegisterViewController.h"

#include "UserClient.h"

#include "Common/AAAHUD.h"
#include "Common/QXCommon.h"
#include "Common/QXNavigationController.h"
#include "Common/QXUser.h"
#include "Common/UIAlertView+BlockExtensions.h"

#include "Foundation/Settings.h"
#include "Network/HTTPError.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/TextField.h"
#include "UI/Window.h"

namespace {

constexpr qreal kFooterHeight = 44;
constexpr int kFieldRows = 3;

[[maybe_unused]] const bool registeredRegisterViewController = [] {
    // "registerNav" wraps a new form in its own navigation controller; "RegisterViewController"
    // gives the bare form.
    Storyboard::registerScreen("Main", "registerNav",
                               [] { return new QXNavigationController(new RegisterViewController); });
    Storyboard::registerScreen("Main", "RegisterViewController", [] { return new RegisterViewController; });
    return true;
}();

} // namespace

RegisterViewController::RegisterViewController() : AccountFormViewController(QStringLiteral("注册")) {}

void RegisterViewController::viewDidLoad()
{
    // Agreed from the start; set before the table (and its terms footer) is loaded.
    m_agreedPolicy = true;
    AccountFormViewController::viewDidLoad();
}

void RegisterViewController::buildForm()
{
    // Order matters: cellForRowAtIndexPath maps rows 0 to 2 to m_fieldCells by index, and the
    // field pointers below read the same indices.
    for (const auto &[placeholder, secure] :
         {std::pair{QStringLiteral("用户名"), false}, std::pair{QStringLiteral("密码"), true},
          std::pair{QStringLiteral("确认密码"), true}})
        m_fieldCells << addField(placeholder, secure);
    m_userNameTextField = m_fieldCells.at(0)->textField();
    m_passwordTextField = m_fieldCells.at(1)->textField();
    m_passwordCheckTextField = m_fieldCells.at(2)->textField();
    m_registerButton = addButton(QStringLiteral("注册"));
    m_qqLoginButton = addButton(QStringLiteral("QQ登录"));
}

int RegisterViewController::numberOfSections(TableView *)
{
    // Before buildForm has run there are no cells to hand out, so the table stays empty.
    if (!isFormBuilt())
        return 0;
    return offersQQLogin() ? 2 : 1;
}

int RegisterViewController::numberOfRowsInSection(TableView *, int section)
{
    // Section 0 holds the three fields plus the register button at row 3; section 1 holds the QQ
    // button alone.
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

qreal RegisterViewController::heightForFooterInSection(TableView *, int section)
{
    return section == 0 ? kFooterHeight : 0;
}

QWidget *RegisterViewController::viewForFooterInSection(TableView *, int section)
{
    if (section != 0)
        return nullptr;
    auto *footer = new QWidget;
    // The footer is rebuilt each time the table asks for it; each build points m_agreementButton
    // at the new toggle, whose state comes from m_agreedPolicy.
    footer->resize(int(tableView()->width()), int(kFooterHeight));
    auto *agreement = new Button(Button::Custom, footer);
    agreement->setTitle(QStringLiteral("☐ 我已阅读并同意"));
    agreement->setTitle(QStringLiteral("☑ 我已阅读并同意"), Button::Selected);
    agreement->setTitleColor(QColor(120, 120, 120));
    agreement->setTitleColor(QColor(120, 120, 120), Button::Selected);
    agreement->setSelected(m_agreedPolicy);
    agreement->setGeometry(15, 8, agreement->sizeHint().width(), 28);
    agreement->setHandler([this, agreement] { onAgreementButtonPressed(agreement); });
    m_agreementButton = agreement;
    auto *terms = new Button(Button::Custom, footer);
    terms->setTitle(QStringLiteral("服务及隐私条款"));
    terms->setTitleColor(QColor(40, 32, 73));
    // Placed 1 px right of the toggle, whose width follows its title.
    terms->setGeometry(agreement->geometry().right() + 1, 8, terms->sizeHint().width(), 28);
    terms->setHandler([this] { showPolicy(); });
    return footer;
}

void RegisterViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    // Rows 0 to 2 are text fields; only row 3, the register button, submits.
    if (indexPath.section == 0 && indexPath.row == kFieldRows)
        doRegister();
    else if (indexPath.section == 1)
        qqLogin();
}

void RegisterViewController::onAgreementButtonPressed(Button *button)
{
    // The flag mirrors the toggle, so a rebuilt footer shows the same state.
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
    // A second tap while a request is pending does nothing.
    if (isSubmitting())
        return;
    const QString userName = m_userNameTextField ? m_userNameTextField->text() : QString();
    const QString password = m_passwordTextField ? m_passwordTextField->text() : QString();
    const QString check = m_passwordCheckTextField ? m_passwordCheckTextField->text() : QString();
    // The checks run in this order and stop at the first failure, so only one message shows.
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
    // The HUD goes on the current window rather than this view, so both answers hide it from there
    // even if the screen is gone.
    AAAHUD::showProgressHUDToView(Window::current());
    setSubmitting(true);
    const QPointer<RegisterViewController> self = this;
    UserClient::registerUser(
        userName, password,
        [self, binding = data()](HTTPTask *, const QJsonValue &answer) {
            AAAHUD::hideHUDForView(Window::current());
            const QString message = UserClient::message(answer);
            // Accepted without the session's token and user id counts as refused: nothing is signed in.
            const std::optional<QVariantMap> data = UserClient::sessionData(answer);
            if (!data) {
                // Re-enabled so the user can correct the form and try again.
                if (self)
                    self->setSubmitting(false);
                if (!message.isEmpty())
                    AAAHUD::showMessageHUD(message, Window::current(), kMessageSeconds);
                return;
            }
            // The new account exists now: the screen closes whatever becomes of the binding, so the
            // same name cannot be registered twice from the filled form.
            const bool binds = signInAndBind(*data, binding, [self](QXUser::BindResult result) {
                // The login message shows only for Bound; cancel() runs for every result.
                if (result == QXUser::BindResult::Bound)
                    AAAHUD::showMessageHUD(QStringLiteral("登陆成功"), Window::current(), kMessageSeconds);
                if (self)
                    self->cancel();
            });
            if (binds)
                return;
            // When no binding follows, the server's message is shown and the screen closes after a
            // delay.
            if (!message.isEmpty())
                AAAHUD::showMessageHUD(message, Window::current(), kMessageSeconds);
            if (self)
                self->closeAfter(kCloseDelayMs);
        },
        [self](HTTPTask *, const HTTPError &) {
            if (self)
                self->setSubmitting(false);
            AAAHUD::hideHUDForView(Window::current());
            // The same fixed message shows whatever the error.
            AAAHUD::showMessageHUD(QStringLiteral("登录失败，请重试！"), Window::current(), kMessageSeconds);
        });
}

void RegisterViewController::qqLogin()
{
    QXUser::qqLoginWithParentViewController(this);
}
