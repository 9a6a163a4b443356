#pragma once

#include "AccountFormViewController.h"

#include "UI/Button.h"

// Creates an own account at the user service and signs the new user in. The top screen of
// "Main"/"registerNav", presented by QXCommon::presentRegisterViewController() (and from the login
// screen). The first section holds the user name, password and repeated password fields and the
// register button, its footer the agreement to the service terms (agreed when the screen loads) and
// the link to them; a second section holds the QQ sign-in when the QQ application is installed and no
// QQ account is being bound. Return in the repeated password registers.
//
// A registration answer signs in only when it carries the session data (UserClient::sessionData());
// the screen then closes 1 s later. Opened with a QQ account to bind, the new account is bound to it
// and the screen closes as soon as the binding is answered, whatever the answer.
class RegisterViewController : public AccountFormViewController
{
    Q_OBJECT
public:
    static constexpr qint64 kCloseDelayMs = 1000;

    RegisterViewController();

    bool agreedPolicy() const { return m_agreedPolicy; }

    TextField *userNameTextField() const { return m_userNameTextField; }
    TextField *passwordTextField() const { return m_passwordTextField; }
    TextField *passwordCheckTextField() const { return m_passwordCheckTextField; }
    // The agreement button of the first section's footer (made with the footer).
    Button *agreementButton() const { return m_agreementButton; }

    void onAgreementButtonPressed(Button *button);
    void showPolicy();
    void doRegister();
    void submit() override { doRegister(); }
    // Starts the QQ sign-in from this screen, which stays.
    void qqLogin();

    int numberOfSections(TableView *tableView) override;
    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForFooterInSection(TableView *tableView, int section) override;
    QWidget *viewForFooterInSection(TableView *tableView, int section) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void buildForm() override;

private:
    bool m_agreedPolicy = false;
    QList<QPointer<InputTableViewCell>> m_fieldCells;
    QPointer<TextField> m_userNameTextField;
    QPointer<TextField> m_passwordTextField;
    QPointer<TextField> m_passwordCheckTextField;
    QPointer<ButtonTableViewCell> m_registerButton;
    QPointer<ButtonTableViewCell> m_qqLoginButton;
    QPointer<Button> m_agreementButton;
};
