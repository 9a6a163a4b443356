// The registration screen against the stand-in portal on the virtual clock: the checks before any
// request, the answer table, the new account signed in and able to sign in again, and the closing
// 1 s after a registration.
#include "Account/RegisterViewController.h"
#include "Common/QXCommon.h"
#include "Common/QXUser.h"
#include "PortalFixture.h"
#include "ScreenTestHelpers.h"
#include "SignInWindowFixture.h"
#include "TestDataFolder.h"
#include "Wait.h"

#include "Foundation/Scheduler.h"
#include "Services/FakeKeychain.h"
#include "Services/FakeSocialClient.h"
#include "Services/Services.h"
#include "UI/AlertView.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "UI/TableView.h"
#include "UI/TextField.h"
#include "UI/Window.h"

#include <QPointer>
#include <QTest>

#include <optional>

namespace {
using namespace ScreenTestHelpers;
} // namespace

// Each test presents the screen on the sign-in window that the fixture builds in init and removes
// in cleanup; portal, clock, window and inFlight() are not declared here and come from
// SignInWindowFixture.
class TestRegisterScreen : public QObject, private SignInWindowFixture
{
    Q_OBJECT

    QPointer<RegisterViewController> screen;

    // Presents the register screen, with prefilled data when it is given, and keeps a guarded
    // pointer to it; the QPointer reads null once the screen is deleted, which the closing checks
    // rely on.
    void present(const QVariantMap &data = {})
    {
        // An empty map takes the plain entry point; any other map, such as the openid binding in
        // sections(), takes the entry point with data.
        if (data.isEmpty())
            QXCommon::presentRegisterViewController();
        else
            QXCommon::presentRegisterViewControllerWithData(data);
        screen = presented<RegisterViewController>();
        QVERIFY(screen);
    }

    // Fills the three form fields directly, without key events; only the Return presses in
    // registersSignsInAndCloses go through the keyboard.
    void type(const QString &name, const QString &password, const QString &check)
    {
        screen->userNameTextField()->setText(name);
        screen->passwordTextField()->setText(password);
        screen->passwordCheckTextField()->setText(check);
    }

    // Polls until inFlight() reports zero, so request counts, the signed-in state and the HUD are
    // read only after every answer has been handled.
    void settle() { WAIT_VERIFY(inFlight() == 0); }

private slots:
    void init() { QVERIFY(setUpSignInWindow()); }

    void cleanup() { tearDownSignInWindow(); }

    // Each row breaks one rule of the form and names the single alert it expects; in the
    // no-password row both fields are empty, so they match and only the missing password is at
    // fault, while the repeat-empty row has a password but an empty repeat and gets the mismatch
    // alert.
    void checksBeforeAnyRequest_data()
    {
        QTest::addColumn<bool>("agreed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("alert");
        QTest::newRow("terms not agreed") << false << "a"
                                          << "p"
                                          << "p"
                                          << "请先同意枫果网服务及隐私条款";
        QTest::newRow("no name") << true << ""
                                 << "p"
                                 << "p"
                                 << "请输入用户名";
        QTest::newRow("no password") << true << "a"
                                     << ""
                                     << ""
                                     << "请输入登录密码";
        QTest::newRow("passwords differ") << true << "a"
                                          << "p"
                                          << "P"
                                          << "两次输入的密码不一致, 请检查";
        QTest::newRow("repeat empty") << true << "a"
                                      << "p"
                                      << ""
                                      << "两次输入的密码不一致, 请检查";
    }

    void checksBeforeAnyRequest()
    {
        QFETCH(bool, agreed);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, check);
        QFETCH(QString, alert);
        present();
        QVERIFY(screen->agreedPolicy());
        // The footer the table shows starts agreed, its whole text in view.
        QVERIFY(screen->agreementButton() && screen->agreementButton()->isSelected());
        QVERIFY(screen->agreementButton()->width() >= screen->agreementButton()->sizeHint().width());
        // The footer is asked for through the data-source method, as the table would; the test
        // keeps the returned widget and deletes it at the end.
        QWidget *footer = screen->viewForFooterInSection(screen->tableView(), 0);
        // Building the footer leaves the agreement selected.
        QVERIFY(screen->agreementButton()->isSelected());
        // The terms start agreed, so a row that wants them refused clicks the button once to
        // toggle them off.
        if (!agreed)
            QTest::mouseClick(screen->agreementButton(), Qt::LeftButton);
        QCOMPARE(screen->agreedPolicy(), agreed);
        type(name, password, check);
        screen->doRegister();
        // Exactly one alert with this row's text; comparing against a one-element list also fails
        // if a second alert appears.
        QCOMPARE(alertTexts(), QStringList{alert});
        // No request reached the User service, so every check here runs before the form is sent.
        QCOMPARE(portal->portal().requests(Portal::Service::User).size(), 0);
        delete footer;
    }

    // An openid in the presented data means binding, which gives one section even with QQ
    // installed; without it, an installed QQ adds a second section.
    void sections_data()
    {
        QTest::addColumn<bool>("binding");
        QTest::addColumn<bool>("qqInstalled");
        QTest::addColumn<int>("sections");
        QTest::newRow("no binding, no QQ") << false << false << 1;
        QTest::newRow("no binding, QQ") << false << true << 2;
        QTest::newRow("binding, QQ") << true << true << 1;
    }

    void sections()
    {
        QFETCH(bool, binding);
        QFETCH(bool, qqInstalled);
        QFETCH(int, sections);
        // The cast relies on the social service in place being a FakeSocialClient, whose flag
        // decides the section count checked below.
        static_cast<FakeSocialClient *>(Services::social())->qqInstalled = qqInstalled;
        present(binding ? QVariantMap{{"openid", "ABC"}} : QVariantMap{});
        QCOMPARE(screen->numberOfSections(screen->tableView()), sections);
        // The rows on screen are the form's own fields.
        TableViewCell *first = screen->tableView()->cellForRowAtIndexPath(IndexPath{0, 0});
        // The first cell contains the name field, so the table shows the same field objects that
        // type() fills.
        QVERIFY(first && first->isAncestorOf(screen->userNameTextField()));
        QVERIFY(screen->passwordCheckTextField()->isVisible());
    }

    void registersSignsInAndCloses()
    {
        present();
        type("新玩家", "pw 1+2", "pw 1+2");
        // A second Return while the registration runs sends nothing.
        QTest::keyClick(screen->passwordCheckTextField(), Qt::Key_Return);
        // The second Return arrives before settle(), while the first request is still running; the
        // count of 1 below shows that it sent nothing.
        QTest::keyClick(screen->passwordCheckTextField(), Qt::Key_Return);
        settle();
        QCOMPARE(portal->portal().requests(Portal::Service::User).size(), 1);
        const Portal::Request request = portal->portal().requests(Portal::Service::User).first();
        QCOMPARE(request.formValue("t"), QString("register"));
        QCOMPARE(request.formValue("userName"), QString("新玩家"));
        QCOMPARE(request.formValue("password"), QString("pw 1+2"));
        QCOMPARE(request.formValue("loginmode"), QString("username"));
        QCOMPARE(request.formValue("code"), QString("kelvo"));
        // The service reads the fields in this order.
        QStringList keys;
        // request.form keeps the fields as ordered pairs, so taking the first of each pair gives
        // the order in which they were sent.
        for (const auto &field : request.form)
            keys << field.first;
        QCOMPARE(keys, (QStringList{"t", "userName", "password", "loginmode", "code"}));
        QXUser *user = QXUser::sharedInstance();
        QVERIFY(user->getIsLoged());
        QCOMPARE(user->name(), QString("新玩家"));
        // Joined with no separator, the HUD texts must equal this one message, so no second HUD
        // was shown.
        QCOMPARE(hudTexts(&*window).join(""), QString("注册成功"));
        // Nor after the success, while the screen closes.
        QTest::keyClick(screen->passwordCheckTextField(), Qt::Key_Return);
        settle();
        // Still one request: the Return pressed after the success sent nothing while the screen
        // was closing.
        QCOMPARE(portal->portal().requests(Portal::Service::User).size(), 1);
        QCOMPARE(hudTexts(&*window).join(""), QString("注册成功"));
        // The virtual clock moves 500 ms past the close delay, and flushDeletes then runs the
        // deferred deletion so the QPointer reads null.
        clock->advance(RegisterViewController::kCloseDelayMs + 500);
        flushDeletes();
        QVERIFY(!screen);

        // The name is taken now.
        user->logout();
        present();
        type("新玩家", "x", "x");
        screen->doRegister();
        settle();
        QVERIFY(!user->getIsLoged());
        QVERIFY(hudTexts(&*window).contains("用户名已存在"));
        QVERIFY(screen);
        // Refused, the form can be sent again.
        QTest::keyClick(screen->passwordCheckTextField(), Qt::Key_Return);
        settle();
        // Three requests in all: the first registration, the refused one and the resend after the
        // refusal.
        QCOMPARE(portal->portal().requests(Portal::Service::User).size(), 3);
    }

    // Each row replaces the portal's answer; among these rows only a numeric code 0 with data
    // carrying a user id signs in, and only then does the screen close.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("hud");
        // Complete user data, shared by the rows that differ only in code or message.
        const QByteArray full = R"("data":{"username":"u","token":"tk","litpic":"","userid":"77"})";
        QTest::newRow("code 0 with data")
            << QByteArray(R"({"code":0,"msg":"注册成功",)" + full + "}") << 200 << true << "注册成功";
        QTest::newRow("code 1") << QByteArray(R"({"code":1,"msg":"用户名已存在"})") << 200 << false
                                << "用户名已存在";
        // The code given as the string "0" does not count as success, so only the message is
        // shown.
        QTest::newRow("code as text")
            << QByteArray(R"({"code":"0","msg":"m",)" + full + "}") << 200 << false << "m";
        QTest::newRow("no code") << QByteArray(R"({"msg":"m",)" + full + "}") << 200 << false << "m";
        QTest::newRow("code 0 without data")
            << QByteArray(R"({"code":0,"msg":"稍后再试"})") << 200 << false << "稍后再试";
        QTest::newRow("code 0, no user id")
            << QByteArray(R"({"code":0,"msg":"m","data":{"token":"t"}})") << 200 << false << "m";
        // A JSON array carries no message, so the HUD text is empty and nothing signs in.
        QTest::newRow("a list") << QByteArray("[]") << 200 << false << "";
        // A 500 with an empty body shows the generic failure text.
        QTest::newRow("500") << QByteArray() << 500 << false << "登录失败，请重试！";
    }

    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, signedIn);
        QFETCH(QString, hud);
        // Every request to this path gets the row's body, content type and status in place of the
        // portal's own handling.
        portal->portal().setFailure("/api/action.ashx",
                                    Portal::Failure::custom(body, "application/json", status));
        present();
        type("name", "secret", "secret");
        screen->doRegister();
        settle();
        QCOMPARE(QXUser::sharedInstance()->getIsLoged(), signedIn);
        QCOMPARE(hudTexts(&*window).join(""), hud);
        clock->advance(RegisterViewController::kCloseDelayMs + 500);
        flushDeletes();
        // After the close delay the screen is gone exactly when the row signed in; a refused or
        // broken answer leaves it open.
        QCOMPARE(screen.isNull(), signedIn);
    }
};

QTEST_MAIN(TestRegisterScreen)
#include "tst_register_screen.moc"
