#pragma once

#include "Common/ButtonTableViewCell.h"
#include "Common/InputTableViewCell.h"
#include "UI/TableViewController.h"
#include "UI/TextField.h"

#include <QPointer>
#include <QVariantMap>

// Signs a user in with an own account at the user service. The top screen of "Main"/"loginNav",
// presented by QXCommon::presentLoginViewController(). Sections: the user name and password fields,
// the login button and, when the QQ application is installed and no QQ account is being bound, the
// QQ sign-in. Return in the password field logs in.
//
// A login answer signs in only when it carries the session data (UserClient::sessionData()); the
// session then refreshes and checks in by itself. The screen closes 2 s after a sign-in.
class LoginViewController : public TableViewController
{
    Q_OBJECT
public:
    static constexpr qint64 kCloseDelayMs = 2000;
    static constexpr double kMessageSeconds = 2;

    LoginViewController();

    // Keeps the QQ account to bind (see the QQ sign-in), before the screen is shown.
    void bindData(const QVariantMap &data) override;
    QVariantMap data() const { return m_data; }

    TextField *userNameTextField() const { return m_userNameTextField; }
    TextField *passwordTextField() const { return m_passwordTextField; }
    ButtonTableViewCell *loginButton() const { return m_loginButton; }
    ButtonTableViewCell *qqLoginButton() const { return m_qqLoginButton; }

    void cancel();
    void login();
    void qqLogin();

    int numberOfSections(TableView *tableView) override;
    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    QVariantMap m_data;
    QPointer<InputTableViewCell> m_userNameCell;
    QPointer<InputTableViewCell> m_passwordCell;
    QPointer<TextField> m_userNameTextField;
    QPointer<TextField> m_passwordTextField;
    QPointer<ButtonTableViewCell> m_loginButton;
    QPointer<ButtonTableViewCell> m_qqLoginButton;
};
