// The points-reward card on the shared LOLWindow: the coloured number of the title, the balance line,
// OK closing the window, a tap beside the card doing nothing, and a card shown during a fade-out; the
// check-in invitation card: its title and buttons, check-in opening the login screen, cancel.
#include "Account/QianDaoAlertView.h"
#include "Account/QianDaoSuccessAlertView.h"
#include "Common/LOLWindow.h"
#include "Common/QXUser.h"
#include "TestDataFolder.h"

#include "Foundation/Scheduler.h"
#include "Services/FakeKeychain.h"
#include "Services/Services.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/Storyboard.h"
#include "UI/Window.h"

#include <QPointer>
#include <QTest>
#include <limits>

#include <optional>

namespace {

// Counts the cards now on the shared window, taking only its direct children named
// QianDaoSuccessAlertView, so widgets with that name nested deeper are not counted.
int cardCount()
{
    return int(
        LOLWindow::sharedWindow()
            ->findChildren<QWidget *>(QStringLiteral("QianDaoSuccessAlertView"), Qt::FindDirectChildrenOnly)
            .size());
}

// Returns the title label of the last such card, or null when the window holds none.
RewardTitleLabel *shownTitle()
{
    const auto views = LOLWindow::sharedWindow()->findChildren<QWidget *>(
        QStringLiteral("QianDaoSuccessAlertView"), Qt::FindDirectChildrenOnly);
    return views.isEmpty() ? nullptr : views.last()->findChild<RewardTitleLabel *>();
}

} // namespace

// Each test gets a virtual clock, a data folder, a FakeKeychain, a reset user and a shown root
// window; the LOLWindow singleton outlives all of them, so cleanup hides it.
class TestRewardCard : public QObject
{
    Q_OBJECT

    std::optional<VirtualClock> clock;
    std::optional<TestDataFolder> folder;
    std::optional<Window> window;

    // Moves the virtual clock 16 ms past the overlay fade, so a show or hide started earlier has
    // finished before the next check.
    void finishFade() { clock->advance(OverlayWindow::kFadeMs + 16); }

private slots:
    void init()
    {
        // The clock is made first and reset last in cleanup, so everything built in between comes
        // and goes while it exists.
        clock.emplace();
        folder.emplace();
        Services::setKeychain(std::make_unique<FakeKeychain>());
        // The user singleton is reset here and again in cleanup, so points set by one test do not
        // reach the next.
        QXUser::resetSharedInstance();
        window.emplace();
        window->setRootViewController(new ViewController);
        window->show();
    }

    void cleanup()
    {
        // The shared window survives between tests; hiding it and running out the fade means the
        // next test starts with it hidden.
        LOLWindow::sharedWindow()->hide();
        finishFade();
        window.reset();
        QXUser::resetSharedInstance();
        folder.reset();
        clock.reset();
    }

    // The success card is registered in the Main storyboard under the same name that the lookups
    // below search for.
    void isRegisteredForTheSession() { QVERIFY(Storyboard::contains("Main", "QianDaoSuccessAlertView")); }

    // The coloured range is set by position, not by finding digits: it starts after the first 11
    // characters and ends 3 before the end. For 您已经成功签到,请收下25点积分, which has 16 characters, that
    // gives start 11 and length 16 − 14 = 2; a title of 14 characters or fewer gives 0 and 0.
    void titleColoursTheNumber_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<qsizetype>("length");
        QTest::newRow("check-in of 25") << "您已经成功签到,请收下25点积分" << qsizetype(11) << qsizetype(2);
        QTest::newRow("share of 5") << "您已经成功分享,请收下5点积分" << qsizetype(11) << qsizetype(1);
        QTest::newRow("a large number")
            << "您已经成功签到,请收下123456点积分" << qsizetype(11) << qsizetype(6);
        QTest::newRow("14 characters: nothing between")
            << "您已经成功签到,请收下点积分" << qsizetype(0) << qsizetype(0);
        QTest::newRow("short") << "签到成功" << qsizetype(0) << qsizetype(0);
        QTest::newRow("empty") << "" << qsizetype(0) << qsizetype(0);
        // The tags count as characters, 22 in all, so the range runs from 11 over 22 − 14 = 8
        // characters and the text stays exactly as given.
        QTest::newRow("markup stays text")
            << "<b>您已经成功签到,请收下</b>5点积分" << qsizetype(11) << qsizetype(8);
    }

    void titleColoursTheNumber()
    {
        QFETCH(QString, title);
        QFETCH(qsizetype, start);
        QFETCH(qsizetype, length);
        QianDaoSuccessAlertView card;
        card.bindData({{"title", title}, {"subtitle", "天天签到,天天拿QB"}});
        QCOMPARE(card.getPotinsLabel()->text(), title);
        QCOMPARE(card.getPotinsLabel()->colouredStart(), start);
        QCOMPARE(card.getPotinsLabel()->colouredLength(), length);
        // Every row has the same range colour, including the rows with an empty range.
        QCOMPARE(card.getPotinsLabel()->rangeColor(), QColor(255, 59, 0));
        QCOMPARE(card.subtitleLabel()->text(), QString("天天签到,天天拿QB"));
        // Drawing any of them is safe.
        card.view()->grab();
    }

    void wrongTypesShowEmptyTexts()
    {
        QianDaoSuccessAlertView card;
        // A number and a list where strings are expected both leave the labels empty.
        card.bindData({{"title", 12}, {"subtitle", QVariantList{1}}});
        QCOMPARE(card.getPotinsLabel()->text(), QString());
        QCOMPARE(card.subtitleLabel()->text(), QString());
    }

    void rewardAddsBeforeTheCardShowsTheBalance()
    {
        QXUser *user = QXUser::sharedInstance();
        // Worked through: 100 points plus a reward of 5 gives 105, and the balance line already
        // reads 105, so the points change before the card is built.
        user->setPoints(100);
        // %1 in the title template is replaced by the reward amount, which gives the title checked
        // at the end.
        user->addReward(5, "您已经成功签到,请收下%1点积分", "天天签到,天天拿QB");
        QCOMPARE(user->points(), qint64(105));
        // The reward shows its card at once, with no clock advance.
        QCOMPARE(cardCount(), 1);
        const auto views = LOLWindow::sharedWindow()->findChildren<QWidget *>(
            QStringLiteral("QianDaoSuccessAlertView"), Qt::FindDirectChildrenOnly);
        QStringList texts;
        for (Label *label : views.first()->findChildren<Label *>())
            texts << label->text();
        QVERIFY(texts.contains("已有积分: 105积分"));
        QCOMPARE(shownTitle()->text(), QString("您已经成功签到,请收下5点积分"));
    }

    void rewardSaturates()
    {
        QXUser *user = QXUser::sharedInstance();
        // One below the maximum plus 5 stops at the maximum instead of wrapping to a negative
        // balance.
        user->setPoints(std::numeric_limits<qint64>::max() - 1);
        user->addReward(5, "您已经成功分享,请收下%1点积分", "天天分享,天天拿QB");
        QCOMPARE(user->points(), std::numeric_limits<qint64>::max());
    }

    void okClosesTheWindowAndATapBesideDoesNothing()
    {
        QXUser::showRewardCard(
            {{"title", "您已经成功签到,请收下5点积分"}, {"subtitle", "天天签到,天天拿QB"}});
        finishFade();
        LOLWindow *lol = LOLWindow::sharedWindow();
        QVERIFY(lol->isShown());
        // A click at (5, 5) on the window, outside the centred card, leaves the window shown and
        // its single card in place.
        QTest::mouseClick(lol, Qt::LeftButton, {}, QPoint(5, 5));
        finishFade();
        QVERIFY(lol->isShown());
        QCOMPARE(cardCount(), 1);

        QWidget *view = lol->findChild<QWidget *>(QStringLiteral("QianDaoSuccessAlertView"));
        // The first Button found inside the card is taken as its OK button, and the title check
        // confirms it.
        auto *ok = view->findChild<Button *>();
        QVERIFY(ok);
        QCOMPARE(ok->title(), QString("确定"));
        QTest::mouseClick(ok, Qt::LeftButton);
        finishFade();
        QVERIFY(!lol->isShown());
        // Closing both hides the window and removes the card from it.
        QCOMPARE(cardCount(), 0);
    }

    // The invitation card: the title in lines 5 pt apart, centred; both buttons rounded by 3.
    void invitationCardLooks()
    {
        // The invitation card is looked up by name in the same storyboard as the success card.
        QVERIFY(Storyboard::contains("Main", "QianDaoAlertView"));
        auto *card = qobject_cast<QianDaoAlertView *>(Storyboard::instantiate("Main", "QianDaoAlertView"));
        QVERIFY(card);
        card->bindData({{"title", "每天签到领积分\n积分可以兑换QB"}});
        // Shown through the shared window, as the success cards are, and faded in before anything
        // is read.
        LOLWindow::sharedWindow()->showCard(card);
        finishFade();
        QCOMPARE(card->titleLabel()->text(), QString("每天签到领积分\n积分可以兑换QB"));
        QCOMPARE(card->titleLabel()->lineSpacing(), 5.0);
        QCOMPARE(card->titleLabel()->alignment(), Qt::Alignment(Qt::AlignHCenter));
        // The newline in the bound title splits it into exactly these two displayed lines.
        QCOMPARE(card->titleLabel()->displayedLines(), (QStringList{"每天签到领积分", "积分可以兑换QB"}));
        QVERIFY(card->titleLabel()->isVisible());
        // Corners of radius 3: the corner pixel is not the button's colour, the edge 3 px below it is.
        const QImage drawn = card->view()->grab().toImage();
        for (Button *button : {card->qianDaoBtn(), card->cancelBtn()}) {
            QVERIFY(button->isVisible());
            const QRect frame = button->geometry();
            QVERIFY(drawn.pixelColor(frame.topLeft()) != button->backgroundColor());
            QCOMPARE(drawn.pixelColor(frame.left(), frame.top() + 3), button->backgroundColor());
            // The middle of the top edge has the button colour, so the rounding reaches only the
            // corners.
            QCOMPARE(drawn.pixelColor(frame.center().x(), frame.top()), button->backgroundColor());
        }
        // The card sits at the centre of the shared window.
        QCOMPARE(card->view()->geometry().center(), LOLWindow::sharedWindow()->rect().center());
        // A title of another type shows nothing.
        card->bindData({{"title", 5}});
        QCOMPARE(card->titleLabel()->text(), QString());
    }

    void invitationCardButtons_data()
    {
        QTest::addColumn<bool>("checkIn");
        QTest::newRow("check-in") << true;
        QTest::newRow("cancel") << false;
    }

    // Check-in presents the login screen and hides the window; cancel only hides it. A tap beside the
    // card does nothing.
    void invitationCardButtons()
    {
        QFETCH(bool, checkIn);
        // A guarded pointer, so the test can see that the card was deleted after the window
        // closed.
        QPointer<QianDaoAlertView> card =
            qobject_cast<QianDaoAlertView *>(Storyboard::instantiate("Main", "QianDaoAlertView"));
        card->bindData({{"title", "签到领积分"}});
        LOLWindow *lol = LOLWindow::sharedWindow();
        lol->showCard(card);
        finishFade();
        // A tap beside the card, with the fade run out, still leaves the window shown.
        QTest::mouseClick(lol, Qt::LeftButton, {}, QPoint(5, 5));
        finishFade();
        QVERIFY(lol->isShown());
        QTest::mouseClick(checkIn ? card->qianDaoBtn() : card->cancelBtn(), Qt::LeftButton);
        finishFade();
        QVERIFY(!lol->isShown());
        // The window deletes the card's view, and the view's screen goes after it.
        for (int i = 0; i < 2; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // After two passes of deferred deletion the guarded pointer is null, because the card's
        // own deletion is posted during the first pass.
        QVERIFY(!card);
        auto *login =
            qobject_cast<NavigationController *>(window->rootViewController()->presentedViewController());
        QCOMPARE(login != nullptr, checkIn);
        if (login)
            QCOMPARE(login->topViewController()->metaObject()->className(), "LoginViewController");
    }

    // A new card shown halfway through the hide cancels the hide: the window stays shown and holds
    // only the new card, not the old one beside it.
    void cardShownDuringTheFadeOutStays()
    {
        QXUser::showRewardCard(
            {{"title", "您已经成功签到,请收下5点积分"}, {"subtitle", "天天签到,天天拿QB"}});
        finishFade();
        LOLWindow::sharedWindow()->hide();
        // Half the fade time, so the window is still fading out when the next card arrives.
        clock->advance(OverlayWindow::kFadeMs / 2);
        QXUser::showRewardCard(
            {{"title", "您已经成功分享,请收下10点积分"}, {"subtitle", "天天分享,天天拿QB"}});
        finishFade();
        QCOMPARE(cardCount(), 1);
        QCOMPARE(shownTitle()->text(), QString("您已经成功分享,请收下10点积分"));
        QVERIFY(LOLWindow::sharedWindow()->isShown());
    }
};

QTEST_MAIN(TestRewardCard)
#include "tst_reward_card.moc"
