// The mine tab against the stand-in portal: sections signed in and out, the header, the badges and
// their widths, the history rows (login gate, counts cleared and saved), sign-out, the share reward
// (only for a signed-in user's successful share, only for the user it was asked for), and replacing
// the avatar with a picture from the pictures folder.
#include "Account/AdListViewController.h"
#include "Account/MineCell.h"
#include "Account/MineViewController.h"
#include "Account/UserInfoCell.h"
#include "Common/AvatarImageView.h"
#include "Common/LOLWindow.h"
#include "Common/QXUser.h"
#include "Gallery/PhotoCollectionBottomView.h"
#include "Gallery/PhotoCollectionVC.h"
#include "Gallery/UploadImageManager.h"
#include "PortalFixture.h"
#include "PortalSignIn.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"
#include "UserService.h"
#include "Wait.h"

#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Services/FakeKeychain.h"
#include "Services/FakeSocialClient.h"
#include "Services/FolderPhotoLibrary.h"
#include "Services/Services.h"
#include "UI/ActionSheet.h"
#include "UI/AlertView.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/Window.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace ScreenTestHelpers;

namespace {

// Downcasts the social service to the fake, so shares can be inspected and finished by hand. The
// static_cast is unchecked: it holds only because init installs a FakeSocialClient before every
// test.
FakeSocialClient *social()
{
    return static_cast<FakeSocialClient *>(Services::social());
}

} // namespace

// Each test slot gets a fresh virtual clock, data folder, portal, keychain, social client and user
// singleton, plus a 375 by 667 window whose root is a NavigationController around the storyboard's
// MineViewController. cleanup tears them down in roughly the reverse order.
class TestMineTab : public QObject
{
    Q_OBJECT

    std::optional<VirtualClock> clock;
    // The fields are optionals, so init can build them in a fixed order and cleanup can destroy
    // them in a fixed order without ending the test object.
    std::optional<TestDataFolder> folder;
    std::optional<PortalFixture> portal;
    std::optional<Window> window;
    // A QPointer, so it reads as null rather than dangling once the controller is destroyed with
    // its window. signedOutAfterRestartShowsNoBadges replaces it with a newly built screen.
    QPointer<MineViewController> screen;
    // Points at the navigation controller that is currently the window's root. It is reassigned
    // whenever a test builds a new screen.
    NavigationController *navigation = nullptr;

    // Dereferences screen, so it is only valid while the current MineViewController is alive.
    TableView *table() { return screen->tableView(); }

    TableViewCell *cell(int section, int row) { return table()->cellForRowAtIndexPath({section, row}); }

    // Section 1 holds the two history rows: row 0 is "兑换记录" and row 1 is "任务记录". qobject_cast
    // yields null if that row's cell is not a MineCell.
    MineCell *mineCell(int row) { return qobject_cast<MineCell *>(cell(1, row)); }

    // Calls the controller's selection handler directly instead of clicking. The row's action runs
    // without mouse events or hit-testing.
    void tap(int section, int row) { screen->didSelectRowAtIndexPath(table(), {section, row}); }

    // Signs in the sample user and lets the work started by sign-in finish. Advancing by
    // kCheckInDelayMs makes the scheduled check-in fire, the wait drains every request, and the
    // extra 5000 ms lets later timers run, so tests start from a settled session.
    void signIn()
    {
        QVERIFY(PortalSignIn::sampleUser());
        // The sign-in's own refresh and check-in settle first.
        clock->advance(QXUser::kCheckInDelayMs);
        WAIT_VERIFY(inFlight() == 0);
        clock->advance(5000);
    }

private slots:
    // The keychain and social fakes are installed before the user singleton is reset, so the new
    // user instance is built against them. signedOutAfterRestartShowsNoBadges relies on the same
    // order with a keychain that cannot be reached.
    void init()
    {
        clock.emplace();
        folder.emplace();
        portal.emplace();
        QVERIFY((*portal)->isRunning());
        Services::setKeychain(std::make_unique<FakeKeychain>());
        Services::setSocial(std::make_unique<FakeSocialClient>());
        QXUser::resetSharedInstance();
        window.emplace(QSize(375, 667));
        screen = qobject_cast<MineViewController *>(Storyboard::instantiate("Main", "MineViewController"));
        QVERIFY(screen);
        navigation = new NavigationController(screen);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // Advances virtual time so timers queued while showing the window and screen fire before
        // the test body runs.
        clock->advance(500);
    }

    // Sheets, alerts, an upload in progress and the shared LOLWindow outlive the screen, so they
    // are closed first. The window goes before the user reset, flushDeletes runs the queued
    // deleteLater calls, and only then are the portal, folder and clock released.
    void cleanup()
    {
        for (ActionSheet *sheet : ActionSheet::visibleSheets())
            sheet->deleteLater();
        dismissAlerts();
        if (UploadImageManager::manager()->isUploading())
            UploadImageManager::manager()->cancelUpload();
        LOLWindow::sharedWindow()->hide();
        clock->advance(1000);
        window.reset();
        QXUser::resetSharedInstance();
        flushDeletes();
        portal.reset();
        folder.reset();
        clock.reset();
    }

    // The bar's "赚积分" pushes the earn-points screen, signed in or out (signed out it asks for a
    // sign-in itself).
    void barButtonOpensTheEarnPointsScreen()
    {
        // The bar item is checked by title here. Below, its real widget is clicked with the mouse,
        // which proves the visible bar view is wired to the action, not just the item.
        QCOMPARE(screen->navigationItem()->rightBarButtonItem()->title(), QString("赚积分"));
        const QList<QWidget *> items = navigation->navigationBar()->rightItemViews();
        QCOMPARE(items.size(), 1);
        QVERIFY(items.first()->isVisible());
        QTest::mouseClick(items.first(), Qt::LeftButton);
        clock->advance(1000);
        auto *earn = qobject_cast<AdListViewController *>(navigation->topViewController());
        QVERIFY(earn);
        QVERIFY(earn->view()->isVisible());
        // The earn-points screen must hide the tab bar when pushed; its points button must already
        // be visible after the 1000 ms advance.
        QVERIFY(earn->hidesBottomBarWhenPushed());
        QVERIFY(earn->pointsBtn()->isVisible());
    }

    void signedOut()
    {
        // Signed out there are three sections: the header, the two history rows, and share/help.
        // The sign-out section appears only when signed in.
        QCOMPARE(table()->numberOfSections(), 3);
        QCOMPARE(table()->numberOfRowsInSection(0), 1);
        QCOMPARE(table()->rectForRowAtIndexPath({0, 0}).height(), 135.0);
        QCOMPARE(table()->rectForRowAtIndexPath({1, 0}).height(), 44.0);
        auto *header = qobject_cast<UserInfoCell *>(cell(0, 0));
        QVERIFY(header);
        QVERIFY(header->loginBtn()->isVisibleTo(header));
        // "登录/注册" is drawn from the button's left edge, not centred in it.
        const QImage drawn = header->loginBtn()->grab().toImage();
        int firstInk = drawn.width();
        for (int x = 0; x < drawn.width() && firstInk == drawn.width(); ++x)
            for (int y = 0; y < drawn.height(); ++y)
                if (qGray(drawn.pixel(x, y)) < 160 && qAlpha(drawn.pixel(x, y)) > 128) {
                    firstInk = x;
                    break;
                }
        QVERIFY2(firstInk <= 3, qPrintable(QString::number(firstInk)));
        QVERIFY(!header->nameLabel()->isVisibleTo(header));
        QVERIFY(!header->pointsLabel()->isVisibleTo(header));
        QCOMPARE(mineCell(0)->textLabel()->text(), QString("兑换记录"));
        QCOMPARE(mineCell(1)->textLabel()->text(), QString("任务记录"));
        QCOMPARE(cell(2, 0)->textLabel()->text(), QString("转给朋友"));
        QCOMPARE(cell(2, 1)->textLabel()->text(), QString("帮助"));

        // The header's login button and a history row both ask for a sign-in; the counts stay.
        QXUser::sharedInstance()->setNewOrderMessageCount(4);
        tap(1, 0);
        clock->advance(1000);
        auto *login = qobject_cast<NavigationController *>(navigation->presentedViewController());
        QVERIFY(login);
        // The login screen is identified by its class name. It is presented modally inside its own
        // NavigationController.
        QCOMPARE(login->topViewController()->metaObject()->className(), "LoginViewController");
        QCOMPARE(QXUser::sharedInstance()->newOrderMessageCount(), qint64(4));
        // Nothing was pushed: the stack still holds only the mine screen.
        QCOMPARE(navigation->viewControllers().size(), 1);
    }

    void signedInHeaderAndSignOut()
    {
        signIn();
        QXUser *user = QXUser::sharedInstance();
        user->setPoints(1234);
        // Signing in adds a fourth section, which holds the sign-out row.
        QCOMPARE(table()->numberOfSections(), 4);
        auto *header = qobject_cast<UserInfoCell *>(cell(0, 0));
        QVERIFY(!header->loginBtn()->isVisibleTo(header));
        QCOMPARE(header->nameLabel()->text(), QString(UserService::SampleUserName));
        // The points label wraps the number as "积分: " + points + "积分", so 1234 reads "积分: 1234积分".
        QCOMPARE(header->pointsLabel()->text(), QString("积分: 1234积分"));
        QCOMPARE(header->avatorImageV()->imageURL(), user->avatar());
        QCOMPARE(cell(3, 0)->textLabel()->text(), QString("退出登录"));

        tap(3, 0);
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        AlertView *alert = AlertView::visibleAlerts().first();
        QCOMPARE(alert->title(), QString("确定要登出帐号吗？"));
        QCOMPARE(alert->buttonTitles(), (QStringList{"取消", "确定"}));
        // Button 0 is "取消". The clock moves past the alert's fade plus one 16 ms frame so the
        // alert is gone, and the user must still be signed in.
        alert->tapButton(0);
        clock->advance(AlertView::kFadeMs + 16);
        QVERIFY(user->getIsLoged());

        tap(3, 0);
        // Button 1, "确定", signs out; the table then drops back to three sections.
        AlertView::visibleAlerts().first()->tapButton(1);
        clock->advance(AlertView::kFadeMs + 16);
        QVERIFY(!user->getIsLoged());
        QCOMPARE(table()->numberOfSections(), 3);
    }

    // Each row sets the counts in turn, so only the last one counts. A badge is 18 wide for one
    // digit, 26 for two and 32 for three. Four digits keep the width they had before (12 then 1200
    // stays 26), and 0 hides the badge.
    void badges_data()
    {
        QTest::addColumn<QList<qint64>>("counts"); // set in turn
        QTest::addColumn<QString>("text");         // "" when hidden
        QTest::addColumn<int>("width");
        QTest::newRow("one digit") << QList<qint64>{3} << "3" << 18;
        QTest::newRow("two digits") << QList<qint64>{12} << "12" << 26;
        QTest::newRow("three digits") << QList<qint64>{120} << "120" << 32;
        QTest::newRow("four digits keep the width before") << QList<qint64>{12, 1200} << "1200" << 26;
        QTest::newRow("none") << QList<qint64>{5, 0} << "" << 18;
    }

    void badges()
    {
        QFETCH(QList<qint64>, counts);
        QFETCH(QString, text);
        QFETCH(int, width);
        signIn();
        // Both counts get the same value, so one expectation covers both history rows.
        for (const qint64 count : counts) {
            QXUser::sharedInstance()->setNewTaskMessageCount(count);
            QXUser::sharedInstance()->setNewOrderMessageCount(count);
        }
        for (int row : {0, 1}) {
            Label *badge = mineCell(row)->badgeLabel();
            QVERIFY(badge);
            QCOMPARE(badge->isVisibleTo(mineCell(row)), !text.isEmpty());
            if (!text.isEmpty()) {
                QCOMPARE(badge->text(), text);
                QCOMPARE(badge->width(), width);
                // Whatever the digit count, the badge height stays 18.
                QCOMPARE(badge->height(), 18);
            }
        }
        // The share and help rows never show one.
        auto *share = qobject_cast<MineCell *>(cell(2, 0));
        // The share row may have no badge label at all, or a hidden one; both pass.
        QVERIFY(!share->badgeLabel() || !share->badgeLabel()->isVisibleTo(share));
    }

    // Badges follow the session: after a restart that finds no credential store (so no token), the
    // signed-out tab shows none of the former reader's counts, which leave with the reader.
    void signedOutAfterRestartShowsNoBadges()
    {
        signIn();
        QXUser *user = QXUser::sharedInstance();
        user->setNewOrderMessageCount(2);
        user->setNewTaskMessageCount(1);
        QVERIFY(user->save());
        QVERIFY(mineCell(0)->badgeLabel()->isVisibleTo(mineCell(0)));

        // A keychain marked unavailable stands for a restart where the credential store cannot be
        // reached, so no token can be read back.
        auto keychain = std::make_unique<FakeKeychain>();
        keychain->available = false;
        Services::setKeychain(std::move(keychain));
        // QTest::ignoreMessage also requires the warning to appear; the test fails if the reset
        // does not log it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no credential store can be reached"));
        QXUser::resetSharedInstance();
        // A new screen and navigation controller become the window's root, as after a restart. The
        // old screen goes away with the old root, which is why screen is a QPointer.
        screen = qobject_cast<MineViewController *>(Storyboard::instantiate("Main", "MineViewController"));
        navigation = new NavigationController(screen);
        window->setRootViewController(navigation);
        clock->advance(500);
        user = QXUser::sharedInstance();
        QVERIFY(!user->getIsLoged());
        // The saved order count was 2, yet the signed-out user reads 0: counts are not carried
        // over without a session.
        QCOMPARE(user->newOrderMessageCount(), qint64(0));
        QCOMPARE(table()->numberOfSections(), 3);
        for (int row : {0, 1}) {
            Label *badge = mineCell(row)->badgeLabel();
            QVERIFY(!badge || !badge->isVisibleTo(mineCell(row)));
        }
    }

    void historyRowsClearTheirCount_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("screenName");
        QTest::newRow("orders") << 0 << "ExchangeHistoryViewController";
        QTest::newRow("tasks") << 1 << "TaskHistoryViewController";
    }

    // Signed in, with 3 order and 2 task messages. Tapping row 0 clears only the order count
    // (tasks stay 2), and tapping row 1 clears only the task count (orders stay 3). Either tap
    // pushes its history screen on top of the mine screen.
    void historyRowsClearTheirCount()
    {
        QFETCH(int, row);
        QFETCH(QString, screenName);
        signIn();
        QXUser *user = QXUser::sharedInstance();
        user->setNewOrderMessageCount(3);
        user->setNewTaskMessageCount(2);
        QVERIFY(mineCell(row)->badgeLabel()->isVisibleTo(mineCell(row)));
        tap(1, row);
        clock->advance(1000);
        QCOMPARE(row == 0 ? user->newOrderMessageCount() : user->newTaskMessageCount(), qint64(0));
        QCOMPARE(row == 0 ? user->newTaskMessageCount() : user->newOrderMessageCount(),
                 row == 0 ? qint64(2) : qint64(3));
        QCOMPARE(navigation->viewControllers().size(), 2);
        QCOMPARE(QString::fromLatin1(navigation->topViewController()->metaObject()->className()), screenName);
        // The cleared count was written with the session.
        QXUser::resetSharedInstance();
        QCOMPARE(row == 0 ? QXUser::sharedInstance()->newOrderMessageCount()
                          : QXUser::sharedInstance()->newTaskMessageCount(),
                 qint64(0));
    }

    // For each platform: the text and title the app fills in when the share finishes there. The
    // WeChat, Moments and QQ rows get the app line and pitch. Qzone gets no title. SMS and email
    // get the pitch followed by the store URL as text.
    void shareContent_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        const QString app = "赛迅+：专业的电子竞技资讯平台，为广大电竞玩家提供最优质的服务！";
        const QString pitch = "推荐个电竞APP，新闻很赞还能赚QB！";
        QTest::newRow("wechat") << "wxsession" << app << pitch;
        QTest::newRow("moments") << "wxtimeline" << app << pitch;
        QTest::newRow("qq") << "qq" << app << pitch;
        QTest::newRow("qzone") << "qzone" << app << "";
        QTest::newRow("sms") << "sms" << pitch + Settings::storeUrl() << pitch;
        QTest::newRow("email") << "email" << pitch + Settings::storeUrl() << pitch;
    }

    void shareContent()
    {
        QFETCH(QString, platform);
        QFETCH(QString, text);
        QFETCH(QString, title);
        // Tapping the share row starts exactly one share, offering all six platforms with the
        // default text plus store URL and the "share-icon" image.
        tap(2, 0);
        QCOMPARE(social()->shares.size(), 1);
        const FakeSocialClient::Share share = social()->shares.first();
        QCOMPARE(share.platforms, (QStringList{"wxsession", "wxtimeline", "qq", "qzone", "sms", "email"}));
        QCOMPARE(share.content.text, "我正在使用枫果随行，小伙伴儿们快来下载!" + Settings::storeUrl());
        QCOMPARE(share.content.image, QString("share-icon"));
        // finishShare returns the content as filled in for the chosen platform. Cancelled is used
        // because only the filled text and title are checked here, not any reward.
        const SocialClient::ShareContent filled = social()->finishShare(platform, SocialClient::Cancelled);
        QCOMPARE(filled.text, text);
        QCOMPARE(filled.title, title);
    }

    void shareReward_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("asked");
        QTest::newRow("signed in, shared") << true << int(SocialClient::Success) << true;
        QTest::newRow("signed in, cancelled") << true << int(SocialClient::Cancelled) << false;
        QTest::newRow("signed out, shared") << false << int(SocialClient::Success) << false;
    }

    // Only a signed-in user whose share reports Success asks the points service for the "fenxiang"
    // reward. A cancelled share, or a share while signed out, sends no request and leaves the
    // points unchanged.
    void shareReward()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, code);
        QFETCH(bool, asked);
        if (signedIn)
            signIn();
        const qint64 points = QXUser::sharedInstance()->points();
        (*portal)->clearRequests();
        tap(2, 0);
        social()->finishShare("wxsession", code);
        if (asked) {
            // The reward arrives asynchronously, so the test waits for the points to rise rather
            // than checking at once.
            WAIT_VERIFY(QXUser::sharedInstance()->points() > points);
            const auto requests = (*portal)->requests(Portal::Service::Points, "/data.ashx");
            QVERIFY(!requests.isEmpty());
            QCOMPARE(requests.first().queryValue("type"), QString("fenxiang"));
            QCOMPARE(requests.first().queryValue("userid"), QString("10086"));
        } else {
            // Nothing in flight and no points request at all: the reward was never asked for, not
            // merely unanswered.
            QCOMPARE(inFlight(), 0);
            QVERIFY((*portal)->requests(Portal::Service::Points).isEmpty());
            QCOMPARE(QXUser::sharedInstance()->points(), points);
        }
    }

    void aRewardForAnEarlierUserIsDropped()
    {
        signIn();
        // Portal delays are counted on the virtual clock, so the 1000 ms delay on the reward
        // answer lasts until the test advances the clock.
        portal->delayOnVirtualClock();
        (*portal)->setFailure((*portal)->baseUrl(Portal::Service::Points) + "/data.ashx?type=fenxiang",
                              Portal::Failure::delay(1000));
        (*portal)->clearRequests();
        tap(2, 0);
        social()->finishShare("qq", SocialClient::Success);
        // The reward request has reached the portal and its answer is held back. Logging out and
        // setting the points to 7 now makes the later answer belong to a user who has left.
        WAIT_VERIFY(!(*portal)->requests(Portal::Service::Points).isEmpty());
        QXUser::sharedInstance()->logout();
        QXUser::sharedInstance()->setPoints(7);
        // Releases the held answer. Points stay at 7, so the answer for the earlier user was
        // dropped instead of being added.
        clock->advance(1000);
        WAIT_VERIFY(inFlight() == 0);
        QCOMPARE(QXUser::sharedInstance()->points(), qint64(7));
    }

    void avatarFromThePicturesFolder()
    {
        // The pictures folder holds a single 1200 by 900 magenta JPEG. The photo library reads
        // from it, and it is installed before sign-in.
        QTemporaryDir pictures;
        QImage photo(1200, 900, QImage::Format_RGB32);
        photo.fill(Qt::magenta);
        QVERIFY(photo.save(QDir(pictures.path()).filePath("me.jpg"), "JPG"));
        Services::setPhotoLibrary(std::make_unique<FolderPhotoLibrary>(pictures.path()));
        signIn();
        const QString before = QXUser::sharedInstance()->avatar();

        auto *header = qobject_cast<UserInfoCell *>(cell(0, 0));
        // Calls the avatar's tap handler directly. It shows the "设置头像" sheet and limits the picker
        // to one image.
        header->avatorImageV()->tapHandler(nullptr);
        QCOMPARE(ActionSheet::visibleSheets().size(), 1);
        QCOMPARE(ActionSheet::visibleSheets().first()->title(), QString("设置头像"));
        QCOMPARE(UploadImageManager::manager()->maxImagesCount(), 1);
        // Sheet button 2 presents the photo picker modally in its own NavigationController, with
        // the photo grid on top.
        ActionSheet::visibleSheets().first()->tapButton(2);
        clock->advance(1000);
        auto *picker = qobject_cast<NavigationController *>(navigation->presentedViewController());
        QVERIFY(picker);
        auto *grid = qobject_cast<PhotoCollectionVC *>(picker->topViewController());
        QVERIFY(grid);
        // Selects the only photo; its upload is then started from the grid's bottom bar.
        QVERIFY(grid->toggleSelection(0));
        grid->bottomView()->uploadBtn()->click();
        // The upload runs asynchronously; the extra second lets the picker's dismissal and the
        // header refresh run.
        WAIT_VERIFY(!UploadImageManager::manager()->isUploading());
        clock->advance(1000);

        const QString after = QXUser::sharedInstance()->avatar();
        QVERIFY(after != before);
        QVERIFY(after.startsWith((*portal)->baseUrl(Portal::Service::Avatar)));
        QVERIFY(!navigation->presentedViewController());
        // The avatar now points at the portal's avatar service, and the header shows a 750-wide
        // image, not the 1200-wide original.
        QCOMPARE(header->avatorImageV()->image().width(), 750);
        // Written with the session.
        QXUser::resetSharedInstance();
        // A reset reloads the saved session, proving the new avatar URL was written with it.
        QCOMPARE(QXUser::sharedInstance()->avatar(), after);
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestMineTab)
#include "tst_mine_tab.moc"
