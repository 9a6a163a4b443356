#pragma once

#include "AccountFormViewController.h"

// Signs a user in with an own account at the user service. The top screen of "Main"/"loginNav",
// presented by QXCommon::presentLoginViewController(). Sections: the user name and password fields,
// the login button and, when the QQ sign-in is offered, the QQ sign-in. Return in the password field
// logs in. Opened with a QQ account to bind (the QQ sign-in found no own account for it), the screen
// offers no registration and binds that QQ account to the account signed in.
//
// A login answer signs in only when it carries the session data (UserClient::sessionData()); the
// session then refreshes and checks in by itself. The screen closes 2 s after a sign-in.
class LoginViewController : public AccountFormViewController
{
    Q_OBJECT
public:
    static constexpr qint64 kCloseDelayMs = 2000;

    LoginViewController();

    TextField *userNameTextField() const { return m_userNameTextField; }
    TextField *passwordTextField() const { return m_passwordTextField; }
    ButtonTableViewCell *loginButton() const { return m_loginButton; }
    ButtonTableViewCell *qqLoginButton() const { return m_qqLoginButton; }

    void login();
    void submit() override { login(); }
    // Closes the screen and starts the QQ sign-in from the screen that presented it.
    void qqLogin();

    int numberOfSections(TableView *tableView) override;
    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void buildForm() override;

private:
    QPointer<InputTableViewCell> m_userNameCell;
    QPointer<InputTableViewCell> m_passwordCell;
    QPointer<TextField> m_userNameTextField;
    QPointer<TextField> m_passwordTextField;
    QPointer<ButtonTableViewCell> m_loginButton;
    QPointer<ButtonTableViewCell> m_qqLoginButton;
};
