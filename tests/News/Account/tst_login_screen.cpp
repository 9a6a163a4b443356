// The login screen against the stand-in portal on the virtual clock: the answer table (who is signed
// in, what the user sees), the form as the portal received it, the password kept out of logs and
// files, the sections, Return in the password field, and the closing 2 s after a sign-in.
#include "Account/LoginViewController.h"
#include "Account/UserClient.h"
#include "Common/APICache.h"
#include "Common/QXCommon.h"
#include "Common/QXUser.h"
#include "LogCapture.h"
#include "PointerDrag.h"
#include "PortalFixture.h"
#include "ScreenTestHelpers.h"
#include "SignInWindowFixture.h"
#include "TestDataFolder.h"
#include "UserService.h"
#include "Wait.h"

#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Services/FakeKeychain.h"
#include "Services/FakeSocialClient.h"
#include "Services/Services.h"
#include "UI/AlertView.h"
#include "UI/NavigationController.h"
#include "UI/TableView.h"
#include "UI/TextField.h"
#include "UI/Window.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>
#include <QPointer>
#include <QTest>

#include <optional>

namespace {
using namespace ScreenTestHelpers;

// Valid only while the sign-in fixture has installed a FakeSocialClient, since the cast is
// unchecked.
FakeSocialClient *social()
{
    return static_cast<FakeSocialClient *>(Services::social());
}
} // namespace

// Each test gets the fixture's window, portal, virtual clock and data folder, set up in init and
// torn down in cleanup.
class TestLoginScreen : public QObject, private SignInWindowFixture
{
    Q_OBJECT

    QPointer<LoginViewController> screen;

    // Presents the login screen as the other screens do and waits for it.
    void present(const QVariantMap &data = {})
    {
        // An empty map presents the plain login screen; any other map uses the with-data
        // presentation, which sections uses to pass a binding.
        if (data.isEmpty())
            QXCommon::presentLoginViewController();
        else
            QXCommon::presentLoginViewControllerWithData(data);
        // Finds the presented login screen; the QPointer becomes null once that screen is closed
        // and deleted.
        screen = presented<LoginViewController>();
        QVERIFY(screen);
    }

    // Sets the field texts directly, without key events, so no Return is sent.
    void type(const QString &name, const QString &password)
    {
        screen->userNameTextField()->setText(name);
        screen->passwordTextField()->setText(password);
    }

    // Waits until no request to the portal is running, so answers, alerts and HUD texts are in
    // place before the checks.
    void settle() { WAIT_VERIFY(inFlight() == 0); }

private slots:
    void init() { QVERIFY(setUpSignInWindow()); }

    void cleanup() { tearDownSignInWindow(); }

    // The screen sits alone in its own navigation stack.
    void isRegisteredAsTheLoginNavigation()
    {
        present();
        QCOMPARE(screen->navigationController()->viewControllers().size(), 1);
    }

    void sections_data()
    {
        QTest::addColumn<bool>("binding");
        QTest::addColumn<bool>("qqInstalled");
        QTest::addColumn<int>("sections");
        // The QQ section shows only with no binding and QQ installed; a binding hides it even when
        // QQ is there.
        QTest::newRow("no binding, no QQ") << false << false << 2;
        QTest::newRow("no binding, QQ") << false << true << 3;
        QTest::newRow("binding, no QQ") << true << false << 2;
        QTest::newRow("binding, QQ") << true << true << 2;
    }

    void sections()
    {
        QFETCH(bool, binding);
        QFETCH(bool, qqInstalled);
        QFETCH(int, sections);
        social()->qqInstalled = qqInstalled;
        // A binding is passed as an openid and a token.
        present(binding ? QVariantMap{{"openid", "ABC"}, {"token", "t"}} : QVariantMap{});
        QCOMPARE(screen->numberOfSections(screen->tableView()), sections);
        // The rows on screen are the form's own, and a row the table does not show stays hidden.
        TableView *table = screen->tableView();
        QVERIFY(table->cellForRowAtIndexPath(IndexPath{0, 0}));
        QVERIFY(table->cellForRowAtIndexPath(IndexPath{0, 0})->isAncestorOf(screen->userNameTextField()));
        QVERIFY(screen->userNameTextField()->isVisible());
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath{1, 0}), screen->loginButton());
        // The QQ button is visible exactly when the third section is shown.
        QCOMPARE(screen->qqLoginButton()->isVisible(), sections == 3);
    }

    void emptyFieldsAsk()
    {
        present();
        // Each empty field stops the login with its own alert; the two alerts appear in order and
        // the portal receives no request.
        type("", "x");
        screen->login();
        type("lolfan", "");
        screen->login();
        QCOMPARE(alertTexts(), (QStringList{"请输入用户名", "请输入密码"}));
        QCOMPARE(portal->portal().requests(Portal::Service::User).size(), 0);
    }

    void signsInWithTheFormAsTyped()
    {
        // Captures every log line from here on, so the end of the test can search them for the
        // password.
        LogCapture log;
        present();
        type(UserService::SampleUserName, UserService::SamplePassword);
        // Return in the password field acts as the login button.
        QTest::keyClick(screen->passwordTextField(), Qt::Key_Return);
        settle();
        const QList<Portal::Request> requests = portal->portal().requests(Portal::Service::User);
        QCOMPARE(requests.size(), 1);
        const Portal::Request &request = requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.formValue("t"), QString("login"));
        QCOMPARE(request.formValue("userName"), QString(UserService::SampleUserName));
        QCOMPARE(request.formValue("password"), QString(UserService::SamplePassword));
        QCOMPARE(request.formValue("loginmode"), QString("username"));
        QCOMPARE(request.formValue("platform"), QString("mobile"));
        // The service reads the fields in this order.
        QStringList keys;
        // form keeps the fields as name and value pairs in the order they were sent.
        for (const auto &field : request.form)
            keys << field.first;
        QCOMPARE(keys, (QStringList{"t", "userName", "password", "loginmode", "platform"}));
        // The app id travels in the APPID header, not in the form.
        QVERIFY(!request.hasForm("appid"));
        QCOMPARE(request.header("APPID"), Settings::appId().toUtf8());

        QXUser *user = QXUser::sharedInstance();
        QCOMPARE(user->uid(), QString::number(UserService::SampleUserId));
        QVERIFY(user->getIsLoged());
        QCOMPARE(hudTexts(&*window).join(""), QString("登录成功"));
        QVERIFY(screen);
        // The screen closes kCloseDelayMs after the sign-in; the extra 1000 ms moves past that
        // point, and flushDeletes runs the deferred deletion so the QPointer empties.
        clock->advance(LoginViewController::kCloseDelayMs + 1000);
        flushDeletes();
        QVERIFY(!screen);
        settle();

        // The password is in no log line and no file of the data folder.
        QVERIFY(!log.all().contains(UserService::SamplePassword));
        APICache::waitForWrites(); // the offline cache's writer is idle: its files stay as they are
        // Scans every file under the data folder for the password text; an empty list means none
        // holds it.
        QCOMPARE(TestDataFolder::filesHolding(folder->path(), UserService::SamplePassword), QStringList());
    }

    // Return and the login button send the form once while its request runs; a refused form can be
    // sent again.
    void sendsOnceWhileItsRequestRuns()
    {
        present();
        clock->advance(1000);
        type(UserService::SampleUserName, QStringLiteral("not the password"));
        QTest::keyClick(screen->passwordTextField(), Qt::Key_Return);
        // Two quick Returns while the first request runs send one request, and the wrong password
        // signs no one in.
        QTest::keyClick(screen->passwordTextField(), Qt::Key_Return);
        settle();
        QCOMPARE(portal->portal().requests(Portal::Service::User).size(), 1);
        QVERIFY(!QXUser::sharedInstance()->getIsLoged());
        // The refusal's alert is closed, and its deletion run, before the form is used again.
        dismissAlerts();
        flushDeletes();

        screen->passwordTextField()->setText(UserService::SamplePassword);
        QTest::keyClick(screen->passwordTextField(), Qt::Key_Return);
        PointerDrag pointer(&*window);
        QWidget *button = screen->loginButton();
        // Return, a click on the button and Return again, all before settle, add one request, the
        // second in total.
        pointer.click(button->mapTo(&*window, button->rect().center()));
        QTest::keyClick(screen->passwordTextField(), Qt::Key_Return);
        settle();
        QCOMPARE(portal->portal().requests(Portal::Service::User).size(), 2);
        QVERIFY(QXUser::sharedInstance()->getIsLoged());
        // Signed in, the form sends nothing more until the screen closes.
        QTest::keyClick(screen->passwordTextField(), Qt::Key_Return);
        settle();
        // Still two: once signed in, Return sends nothing more.
        QCOMPARE(portal->portal().requests(Portal::Service::User).size(), 2);
    }

    // Typing right after the form is asked for goes to the user name, while it slides in; Tab moves
    // to the password and Shift+Tab back, the focused field showing it; Return then signs in.
    void typingAndTabFromTheStart()
    {
        // Makes the test window active so the typed keys reach its focused widget.
        QApplication::setActiveWindow(&*window);
        QXCommon::presentLoginViewController();
        PointerDrag pointer(&*window);
        // Typing starts before the screen is looked up, while it slides in; the keys still land in
        // the user name, and Tab moves on to the password.
        pointer.type(UserService::SampleUserName);
        pointer.key(Qt::Key_Tab);
        pointer.type(UserService::SamplePassword);
        // Moves the virtual clock 500 ms so the slide-in finishes before the screen and its fields
        // are checked.
        clock->advance(500);
        screen = presented<LoginViewController>();
        QVERIFY(screen);
        QCOMPARE(screen->userNameTextField()->text(), QString(UserService::SampleUserName));
        QCOMPARE(screen->passwordTextField()->text(), QString(UserService::SamplePassword));
        // A field counts as focused only when it has keyboard focus and its child named focusRing
        // is shown.
        const auto ringOn = [](QWidget *field) {
            auto *ring = field->findChild<QWidget *>("focusRing");
            return ring && ring->isVisible() && field->hasFocus();
        };
        QVERIFY(ringOn(screen->passwordTextField()));
        pointer.key(Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(ringOn(screen->userNameTextField()));
        QVERIFY(!ringOn(screen->passwordTextField()));
        // Tab returns to the password, then Return signs in with a single request.
        pointer.key(Qt::Key_Tab);
        pointer.key(Qt::Key_Return);
        settle();
        QCOMPARE(portal->portal().requests(Portal::Service::User).size(), 1);
        QVERIFY(QXUser::sharedInstance()->getIsLoged());
    }

    void keepsWhatIsTypedExactly()
    {
        present();
        // Characters that form encoding would change (space, "+", "&", "=", "%20") and CJK text
        // must reach the portal as typed.
        const QString name = "玩家 a+b&c=d%20";
        type(name, "p+w&=% ");
        screen->login();
        settle();
        const Portal::Request request = portal->portal().requests(Portal::Service::User).first();
        QCOMPARE(request.formValue("userName"), name);
        QCOMPARE(request.formValue("password"), QString("p+w&=% "));
        // The portal refuses these credentials, and its message shows as an alert.
        QCOMPARE(alertTexts(), QStringList{"用户名或密码错误"});
        QVERIFY(!QXUser::sharedInstance()->getIsLoged());
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("alerts");
        QTest::addColumn<QString>("hud");
        // A complete data object; rows attach it to different codes to show which code signs in.
        const QByteArray full = R"("data":{"username":"u","token":"tk","litpic":"","userid":77})";
        // Only a numeric code 0 with a data object holding a non-empty token signs in, showing the
        // HUD text and no alert.
        QTest::newRow("code 0 with data") << QByteArray(R"({"code":0,"msg":"登录成功",)" + full + "}") << 200
                                          << true << QStringList() << "登录成功";
        // A code other than 0 shows the answer's msg as an alert, or nothing when there is no msg.
        QTest::newRow("code 1") << QByteArray(R"({"code":1,"msg":"密码错误"})") << 200 << false
                                << QStringList{"密码错误"} << "";
        QTest::newRow("code 1 without msg")
            << QByteArray(R"({"code":1})") << 200 << false << QStringList() << "";
        // "0" as text, like a missing code, is a refusal: the msg shows as an alert even with full
        // data.
        QTest::newRow("code as text")
            << QByteArray(R"({"code":"0","msg":"m",)" + full + "}") << 200 << false << QStringList{"m"} << "";
        QTest::newRow("no code") << QByteArray(R"({"msg":"m",)" + full + "}") << 200 << false
                                 << QStringList{"m"} << "";
        // Code 0 without usable data (missing, an empty token, or a list) shows the retry HUD text
        // and signs no one in.
        QTest::newRow("code 0 without data")
            << QByteArray(R"({"code":0,"msg":"m"})") << 200 << false << QStringList() << "登录失败，请重试！";
        QTest::newRow("code 0, empty token") << QByteArray(R"({"code":0,"data":{"token":"","userid":5}})")
                                             << 200 << false << QStringList() << "登录失败，请重试！";
        QTest::newRow("code 0, data a list")
            << QByteArray(R"({"code":0,"data":[]})") << 200 << false << QStringList() << "登录失败，请重试！";
        // A top-level list shows nothing at all, while an HTTP 500 with no body shows the retry
        // text.
        QTest::newRow("a list") << QByteArray("[]") << 200 << false << QStringList() << "";
        QTest::newRow("500") << QByteArray() << 500 << false << QStringList() << "登录失败，请重试！";
    }

    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, signedIn);
        QFETCH(QStringList, alerts);
        QFETCH(QString, hud);
        // The portal answers the login path with this body, content type and status instead of its
        // usual answer.
        portal->portal().setFailure("/api/action.ashx",
                                    Portal::Failure::custom(body, "application/json", status));
        present();
        type("name", "secret");
        screen->login();
        settle();
        QCOMPARE(QXUser::sharedInstance()->getIsLoged(), signedIn);
        QCOMPARE(alertTexts(), alerts);
        QCOMPARE(hudTexts(&*window).join(""), hud);
        clock->advance(LoginViewController::kCloseDelayMs + 1000);
        flushDeletes();
        // The screen closes after the delay only when the answer signed someone in.
        QCOMPARE(screen.isNull(), signedIn);
    }

    void failureAfterAnEarlierSuccessSignsNoOneIn()
    {
        present();
        type(UserService::SampleUserName, UserService::SamplePassword);
        screen->login();
        settle();
        QVERIFY(QXUser::sharedInstance()->getIsLoged());
        // Logs out and lets the first screen close, so the second attempt starts signed out on a
        // new screen.
        QXUser::sharedInstance()->logout();
        clock->advance(LoginViewController::kCloseDelayMs + 1000);
        flushDeletes();

        // A server error after an earlier success must not bring back the earlier user.
        portal->portal().setFailure("/api/action.ashx", Portal::Failure::serverError());
        present();
        type(UserService::SampleUserName, UserService::SamplePassword);
        screen->login();
        settle();
        QVERIFY(!QXUser::sharedInstance()->getIsLoged());
        QCOMPARE(hudTexts(&*window).join(""), QString("登录失败，请重试！"));
    }

    void passwordFieldHidesAndRefusesCopy()
    {
        present();
        TextField *field = screen->passwordTextField();
        // The field hides its text as secure entry.
        QVERIFY(field->isSecureTextEntry());
        type("a", "hidden");
        field->selectAll();
        // Clears the clipboard first, so text left there earlier cannot be mistaken for a copy
        // from the field.
        QGuiApplication::clipboard()->clear();
        field->copy();
        QVERIFY(!QGuiApplication::clipboard()->text().contains("hidden"));
    }
};

QTEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
