// The QQ sign-in and binding against the stand-in portal's open service on the virtual clock: the
// authorisation check, the open service's answer table (who is signed in, which avatar), the choice
// between a new and an existing account, the binding sent by the login and registration screens, the
// session's one silent retry, and the binding's token kept out of the log.
#include "Account/LoginViewController.h"
#include "Account/RegisterViewController.h"
#include "Common/QXCommon.h"
#include "Common/QXUser.h"
#include "LogCapture.h"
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
#include "UI/TextField.h"
#include "UI/Window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTest>

#include <optional>

namespace {
using namespace ScreenTestHelpers;

// Casts the registered social service to the fake without a check, so every test here depends on
// the fixture having installed FakeSocialClient; pendingLogins, loginParents, qqInstalled and
// answerQQLogin exist only on the fake.
FakeSocialClient *social()
{
    return static_cast<FakeSocialClient *>(Services::social());
}

// Visible alerts come before queued ones in the joined list, so this returns the alert on show if
// there is one, else the first queued one, and null when neither list has any.
AlertView *alert()
{
    const QList<AlertView *> alerts = AlertView::visibleAlerts() + AlertView::queuedAlerts();
    return alerts.isEmpty() ? nullptr : alerts.first();
}

// Each alert on show or queued as "title|message".
QStringList alertTitlesAndTexts()
{
    // An alert with no message still yields its title and the bar, so the choice alert reads
    // "授权成功|" and the rows below compare against exactly that form.
    QStringList texts;
    for (AlertView *shown : AlertView::visibleAlerts() + AlertView::queuedAlerts())
        texts << shown->title() + "|" + shown->message();
    return texts;
}

// Builds a successful QQ authorisation answer. Its default id, token and name are the values that
// openServiceAnswers expects to find in the form as key, token, nickName and name.
SocialClient::Response authorised(const QString &id = "QQ-OPENID-1", const QString &token = "qq-access-token",
                                  const QString &name = "企鹅玩家")
{
    SocialClient::Response response;
    response.responseCode = SocialClient::Success;
    response.account = {id, token, name};
    return response;
}

// The text is wrapped in brackets and the first element of the parsed array is returned. This lets
// a bare scalar such as 42, "42" or null be handed to QXUser::avatarUrl as a QJsonValue.
QJsonValue json(const QByteArray &text)
{
    return QJsonDocument::fromJson("[" + text + "]").array().first();
}
} // namespace

// Runs each slot against a fresh sign-in window built in init. It drives the portal's Open service
// and the fake QQ client, and uses the virtual clock for alert fades, screen close delays and the
// binding retry.
class TestQQSignIn : public QObject, private SignInWindowFixture
{
    Q_OBJECT

    // Requests of this row only: one that an earlier row left behind (its portal is gone) is not waited
    // for.
    int baseline = 0;
    // Fails the row if this row's requests are not finished by the time WAIT_VERIFY gives up. Only
    // the count above the baseline taken in init matters.
    void settle() { WAIT_VERIFY(inFlight() <= baseline); }
    // Only the Open service's requests are counted, so the request counts below (1, 2 or 3) cover
    // the "exists" and "add" calls alone and not the sign-in's other portal traffic.
    QList<Portal::Request> openRequests() { return portal->portal().requests(Portal::Service::Open); }
    QXUser *user() { return QXUser::sharedInstance(); }

    // Starts the QQ sign-in from the root screen and answers the authorisation.
    void qqSignIn(const SocialClient::Response &response)
    {
        // The size check confirms that the sign-in reached the fake client before the answer is
        // given. settle then waits for the "exists" request that a usable answer starts.
        QXUser::qqLoginWithParentViewController(window->rootViewController());
        QCOMPARE(social()->pendingLogins.size(), 1);
        social()->answerQQLogin(response);
        settle();
    }

    // Takes the choice alert's button: 0 "创建新账号", 1 "绑定已有账号".
    void choose(int index)
    {
        AlertView *choice = alert();
        QVERIFY(choice);
        QCOMPARE(choice->title(), QString("授权成功"));
        QCOMPARE(choice->message(), QString());
        QCOMPARE(choice->buttonTitles(), (QStringList{"创建新账号", "绑定已有账号"}));
        choice->tapButton(index);
        // Advancing the clock past the fade lets the tapped alert finish closing. flushDeletes
        // then runs deferred deletions, so the next alert() or presented() call does not see it.
        clock->advance(AlertView::kFadeMs + 100);
        flushDeletes();
    }

private slots:
    void init()
    {
        // baseline is taken after setup, so requests that setup started, or that an earlier row
        // left, count as already in flight for settle.
        QVERIFY(setUpSignInWindow());
        baseline = inFlight();
    }

    void cleanup()
    {
        // Requests the row started (a check-in after the sign-in) end while their portal still answers.
        waitFor([] { return inFlight() == 0; }, 5000);
        // Teardown comes only after the wait, so no reply arrives after the portal fixture has
        // gone.
        tearDownSignInWindow();
    }

    void authorisation_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("token");
        // Each row is a failed or unusable authorisation: a cancelled or unavailable client, or
        // Success with an empty account id or access token. All four must end the same way.
        QTest::newRow("cancelled") << int(SocialClient::Cancelled) << "id"
                                   << "tk";
        QTest::newRow("unavailable") << int(SocialClient::Unavailable) << "id"
                                     << "tk";
        QTest::newRow("200 without account id") << int(SocialClient::Success) << ""
                                                << "tk";
        QTest::newRow("200 without access token") << int(SocialClient::Success) << "id"
                                                  << "";
    }

    void authorisation()
    {
        QFETCH(int, code);
        QFETCH(QString, id);
        QFETCH(QString, token);
        SocialClient::Response response = authorised(id, token);
        // The code is set after building the answer, so the two empty-field rows keep Success and
        // still have an account. They must nevertheless be refused before any Open request is
        // sent.
        response.responseCode = code;
        qqSignIn(response);
        QCOMPARE(alertTitlesAndTexts(), QStringList{"提示|qq授权失败，请重试"});
        QCOMPARE(openRequests().size(), 0);
        QVERIFY(!user()->getIsLoged());
    }

    void openServiceAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<QStringList>("alerts");
        // The expected avatar path for uid 123 is appended to the avatar host, as avatarUrl checks
        // in detail below.
        const QString avatar = "/avatar.php?uid=123&size=middle";
        // Only "bound" and "uid as text" sign the user in. "unbound" (uid -1) raises the choice
        // alert. Every malformed body leaves the user signed out with nothing shown. A 500 raises
        // an alert titled 提示.
        QTest::newRow("bound") << QByteArray(R"({"uid":123,"token":"tk","username":"u"})") << 200 << "123"
                               << avatar << QStringList();
        QTest::newRow("uid as text") << QByteArray(R"({"uid":"123","token":"tk","username":"u"})") << 200
                                     << "123" << avatar << QStringList();
        QTest::newRow("unbound") << QByteArray(R"({"uid":-1})") << 200 << ""
                                 << "" << QStringList{"授权成功|"};
        QTest::newRow("uid 0") << QByteArray(R"({"uid":0,"token":"tk","username":"u"})") << 200 << ""
                               << "" << QStringList();
        QTest::newRow("no token") << QByteArray(R"({"uid":123,"username":"u"})") << 200 << ""
                                  << "" << QStringList();
        QTest::newRow("empty name") << QByteArray(R"({"uid":123,"token":"tk","username":""})") << 200 << ""
                                    << "" << QStringList();
        QTest::newRow("token a number") << QByteArray(R"({"uid":123,"token":5,"username":"u"})") << 200 << ""
                                        << "" << QStringList();
        QTest::newRow("uid a fraction")
            << QByteArray(R"({"uid":1.5,"token":"tk","username":"u"})") << 200 << ""
            << "" << QStringList();
        QTest::newRow("uid text with a path")
            << QByteArray(R"({"uid":"1/../x","token":"tk","username":"u"})") << 200 << ""
            << "" << QStringList();
        QTest::newRow("a list") << QByteArray("[]") << 200 << ""
                                << "" << QStringList();
        QTest::newRow("500") << QByteArray() << 500 << ""
                             << "" << QStringList{"提示|"};
    }

    void openServiceAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, uid);
        QFETCH(QString, avatar);
        QFETCH(QStringList, alerts);
        // Every answer from /api/add.ashx is replaced with this body, content type and status.
        // That covers the sign-in's "exists" request, which is the only Open request these rows
        // make.
        portal->portal().setFailure("/api/add.ashx",
                                    Portal::Failure::custom(body, "application/json", status));
        qqSignIn(authorised());

        const QList<Portal::Request> requests = openRequests();
        QCOMPARE(requests.size(), 1);
        const Portal::Request &request = requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        // The form carries the QQ account id as key, the access token, and the QQ name twice, as
        // nickName and name, plus app mobileqq and action exists. appid must be absent.
        const QList<QPair<QString, QString>> form{{"key", "QQ-OPENID-1"},   {"token", "qq-access-token"},
                                                  {"nickName", "企鹅玩家"}, {"name", "企鹅玩家"},
                                                  {"app", "mobileqq"},      {"action", "exists"}};
        for (const auto &[field, value] : form)
            QCOMPARE(request.formValue(field), value);
        QVERIFY(!request.hasForm("appid"));

        QCOMPARE(user()->uid(), uid);
        // Signed in exactly when a uid was accepted. The avatar is empty otherwise, so a rejected
        // body leaves no avatar from an earlier value.
        QCOMPARE(user()->getIsLoged(), !uid.isEmpty());
        QCOMPARE(user()->avatar(),
                 avatar.isEmpty() ? QString() : Settings::host(Settings::Host::Avatar) + avatar);
        QStringList shown = alertTitlesAndTexts();
        // The 500 alert's message is the request error's own description, which the test does not
        // pin. Only the title is kept: "提示|anything" becomes "提示|".
        if (status == 500) // the error's own description
            shown = {shown.value(0).section('|', 0, 0) + "|"};
        QCOMPARE(shown, alerts);
        // The window's spinner is gone in every case.
        QCOMPARE(hudTexts(&*window).join(""), QString());
    }

    void avatarUrl_data()
    {
        QTest::addColumn<QByteArray>("uid");
        QTest::addColumn<QString>("url");
        // Only a positive whole number is accepted, either as a JSON number or as plain digit
        // text. 9007199254740991 is 2^53−1, the largest integer a double holds exactly. Zero,
        // negative, fractional, huge, signed, padded, query-bearing and null values give an empty
        // URL.
        QTest::newRow("number") << QByteArray("42") << "42";
        QTest::newRow("text") << QByteArray(R"("42")") << "42";
        QTest::newRow("large") << QByteArray("9007199254740991") << "9007199254740991";
        QTest::newRow("zero") << QByteArray("0") << "";
        QTest::newRow("negative") << QByteArray("-3") << "";
        QTest::newRow("fraction") << QByteArray("4.2") << "";
        QTest::newRow("too large") << QByteArray("1e300") << "";
        QTest::newRow("text with query") << QByteArray(R"("42&size=big")") << "";
        QTest::newRow("signed text") << QByteArray(R"("+42")") << "";
        QTest::newRow("blank") << QByteArray(R"(" 42")") << "";
        QTest::newRow("null") << QByteArray("null") << "";
    }

    void avatarUrl()
    {
        QFETCH(QByteArray, uid);
        QFETCH(QString, url);
        // For example, url "42" expects host + "/avatar.php?uid=42&size=middle", and an empty url
        // expects a null QString.
        const QString expected = url.isEmpty() ? QString()
                                               : Settings::host(Settings::Host::Avatar) +
                                                     "/avatar.php?uid=" + url + "&size=middle";
        QCOMPARE(QXUser::avatarUrl(json(uid)), expected);
    }

    void bindsAnExistingAccountThroughTheLoginScreen()
    {
        // The log is captured for the whole flow so the end can check that neither the QQ access
        // token nor the password was written.
        LogCapture log;
        social()->qqInstalled = true;
        qqSignIn(authorised());
        choose(1);
        QPointer<LoginViewController> login = presented<LoginViewController>();
        QVERIFY(login);
        // The login screen opened for binding shows 2 sections, while the plain login screen shows
        // 3 with QQ installed. Its data carries action "exists" from the sign-in.
        QCOMPARE(login->numberOfSections(login->tableView()), 2);
        QCOMPARE(login->data().value("action"), QVariant("exists"));
        login->userNameTextField()->setText(UserService::SampleUserName);
        login->passwordTextField()->setText(UserService::SamplePassword);
        login->login();
        settle();

        // The two Open requests are the sign-in's "exists" and the login's "add". In "add",
        // nickName becomes the portal user name while name stays the QQ name.
        QCOMPARE(openRequests().size(), 2);
        const Portal::Request add = openRequests().last();
        QCOMPARE(add.formValue("action"), QString("add"));
        QCOMPARE(add.formValue("nickName"), QString(UserService::SampleUserName));
        QCOMPARE(add.formValue("name"), QString("企鹅玩家"));
        QCOMPARE(add.formValue("key"), QString("QQ-OPENID-1"));
        // The portal fixture now maps the QQ account id to the sample user, and the session holds
        // that user's id.
        QCOMPARE(portal->portal().boundAccount("QQ-OPENID-1"), QString(UserService::SampleUserName));
        QCOMPARE(user()->uid(), QString::number(UserService::SampleUserId));
        QCOMPARE(hudTexts(&*window).join(""), QString("登录成功"));
        // Waiting past the close delay lets the login screen close. No retry is pending because
        // the "add" succeeded.
        clock->advance(LoginViewController::kCloseDelayMs + 500);
        flushDeletes();
        QVERIFY(!window->rootViewController()->presentedViewController());
        QVERIFY(!user()->isBindRetryPending());

        // The next QQ sign-in finds the bound account.
        user()->logout();
        qqSignIn(authorised());
        QCOMPARE(user()->uid(), QString::number(UserService::SampleUserId));
        QCOMPARE(user()->name(), QString(UserService::SampleUserName));
        QCOMPARE(alertTitlesAndTexts(), QStringList());
        QVERIFY(!log.all().contains("qq-access-token"));
        QVERIFY(!log.all().contains(UserService::SamplePassword));
    }

    void createsAnAccountThroughTheRegistrationScreen_data()
    {
        QTest::addColumn<QByteArray>("bindAnswer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("huds");
        QTest::addColumn<int>("alerts");
        // bound: with no failure set, the portal's own answer binds the account and the HUD reads
        // "登陆成功". refused (uid -1): nothing is shown and a retry is pending. 500: one alert and no
        // retry.
        QTest::newRow("bound") << QByteArray() << 200 << QStringList{"登陆成功"} << 0;
        QTest::newRow("refused") << QByteArray(R"({"uid":-1})") << 200 << QStringList() << 0;
        QTest::newRow("request failure") << QByteArray() << 500 << QStringList() << 1;
    }

    void createsAnAccountThroughTheRegistrationScreen()
    {
        QFETCH(QByteArray, bindAnswer);
        QFETCH(int, status);
        QFETCH(QStringList, huds);
        QFETCH(int, alerts);
        qqSignIn(authorised());
        choose(0);
        QPointer<RegisterViewController> registration = presented<RegisterViewController>();
        QVERIFY(registration);
        QCOMPARE(registration->numberOfSections(registration->tableView()), 1);
        // The failure is set only after the choice, so the sign-in's "exists" request still got
        // the portal's own unbound answer and the choice alert appeared.
        if (!bindAnswer.isEmpty() || status != 200)
            portal->portal().setFailure("/api/add.ashx",
                                        Portal::Failure::custom(bindAnswer, "application/json", status));
        registration->userNameTextField()->setText("新玩家");
        registration->passwordTextField()->setText("pw-1");
        registration->passwordCheckTextField()->setText("pw-1");
        registration->doRegister();
        settle();
        // Registration signs the new user in whatever the binding's answer. The last Open request
        // is the "add" carrying the new name as nickName.
        QVERIFY(user()->getIsLoged());
        QCOMPARE(user()->name(), QString("新玩家"));
        QCOMPARE(openRequests().last().formValue("action"), QString("add"));
        QCOMPARE(openRequests().last().formValue("nickName"), QString("新玩家"));
        QCOMPARE(hudTexts(&*window).join(""), huds.join(""));
        QCOMPARE(int(alertTitlesAndTexts().size()), alerts);
        // Closed at once whatever became of the binding (not 1 s later): the form cannot register
        // the name again.
        clock->advance(RegisterViewController::kCloseDelayMs - 1);
        flushDeletes();
        QVERIFY(!window->rootViewController()->presentedViewController());
        // After another second the deferred deletion has run and the QPointer to the registration
        // screen reads null.
        clock->advance(1000);
        flushDeletes();
        QVERIFY(!registration);
        // A retry is left pending only for the refusal: a 200 answer whose body is not the
        // default.
        QCOMPARE(user()->isBindRetryPending(), status == 200 && !bindAnswer.isEmpty());
    }

    void oneSilentRetryForTheSameUser_data()
    {
        QTest::addColumn<bool>("otherUser");
        QTest::addColumn<QByteArray>("retryAnswer");
        QTest::addColumn<int>("retryStatus");
        QTest::addColumn<int>("requests");
        // 3 requests are the sign-in's "exists", the refused "add" and the one retry. With another
        // user signed in the retry is dropped, leaving 2.
        QTest::newRow("retry bound") << false << QByteArray() << 200 << 3;
        QTest::newRow("retry refused") << false << QByteArray(R"({"uid":-1})") << 200 << 3;
        QTest::newRow("retry fails") << false << QByteArray() << 500 << 3;
        QTest::newRow("another user signed in") << true << QByteArray() << 200 << 2;
    }

    void oneSilentRetryForTheSameUser()
    {
        QFETCH(bool, otherUser);
        QFETCH(QByteArray, retryAnswer);
        QFETCH(int, retryStatus);
        QFETCH(int, requests);
        LogCapture log;
        qqSignIn(authorised());
        choose(1);
        QPointer<LoginViewController> login = presented<LoginViewController>();
        QVERIFY(login);
        // The first "add" is refused with uid -1. That schedules the retry and shows no HUD.
        portal->portal().setFailure("/api/add.ashx", Portal::Failure::custom(R"({"uid":-1})"));
        login->userNameTextField()->setText(UserService::SampleUserName);
        login->passwordTextField()->setText(UserService::SamplePassword);
        login->login();
        settle();
        QVERIFY(user()->isBindRetryPending());
        QCOMPARE(hudTexts(&*window).join(""), QString());
        // The screen closes after 2 s; the retry is the session's and outlives it.
        clock->advance(LoginViewController::kCloseDelayMs + 1000);
        flushDeletes();
        QVERIFY(!login);

        // Clearing the failures lets the retry get the portal's own binding answer, unless the row
        // sets its own.
        portal->portal().clearFailures();
        if (!retryAnswer.isEmpty() || retryStatus != 200)
            portal->portal().setFailure(
                "/api/add.ashx", Portal::Failure::custom(retryAnswer, "application/json", retryStatus));
        if (otherUser) {
            user()->logout();
            // A different user (userid 99) is signed in before the retry fires, so the retry must
            // not bind the QQ account to them.
            QXUser::loginWithData({{"username", "other"}, {"token", "tk2"}, {"userid", 99}});
        }
        // Advancing by exactly the retry interval fires the retry, and settle waits for its
        // request.
        clock->advance(QXUser::kBindRetryMs);
        settle();
        QCOMPARE(openRequests().size(), requests);
        QVERIFY(!user()->isBindRetryPending());
        // Silent: nothing shown, the failure only logged, no more retries.
        QCOMPARE(alertTitlesAndTexts(), QStringList());
        // Ten more intervals bring no new Open request, which confirms that only one retry is
        // made.
        clock->advance(10 * QXUser::kBindRetryMs);
        settle();
        QCOMPARE(openRequests().size(), requests);
        if (retryStatus != 200)
            QVERIFY(log.all().contains("QQ binding retry failed"));
        // The account ends up bound only when the same user stayed signed in and the retry got the
        // portal's own 200 answer.
        QCOMPARE(portal->portal().boundAccount("QQ-OPENID-1").isEmpty(),
                 otherUser || !retryAnswer.isEmpty() || retryStatus != 200);
        QVERIFY(!log.all().contains("qq-access-token"));
    }

    void qqSignInFromTheLoginScreenUsesThePresentingScreen()
    {
        social()->qqInstalled = true;
        QXCommon::presentLoginViewController();
        QPointer<LoginViewController> login = presented<LoginViewController>();
        QVERIFY(login);
        // With QQ installed the login screen presented on its own shows 3 sections, against 2 when
        // it is opened for binding.
        QCOMPARE(login->numberOfSections(login->tableView()), 3);
        login->qqLogin();
        QCOMPARE(social()->loginParents.size(), 1);
        // The fake client records the root view controller's view as the sign-in's parent, not the
        // login screen's own view.
        QCOMPARE(social()->loginParents.first().data(), window->rootViewController()->view());
    }

    void qqSignInFromTheRegistrationScreenKeepsIt()
    {
        social()->qqInstalled = true;
        QXCommon::presentRegisterViewController();
        QPointer<RegisterViewController> registration = presented<RegisterViewController>();
        QVERIFY(registration);
        QCOMPARE(registration->numberOfSections(registration->tableView()), 2);
        registration->qqLogin();
        QCOMPARE(social()->loginParents.size(), 1);
        // From the registration screen, that screen's own view is the parent. After deferred
        // deletions run it is still alive.
        QCOMPARE(social()->loginParents.first().data(), registration->view());
        flushDeletes();
        QVERIFY(registration);
    }
};

QTEST_MAIN(TestQQSignIn)
#include "tst_qq_sign_in.moc"
