// The user session against the stand-in portal on the virtual clock: the sign-in chain, the counts,
// the archive and the token's place in the credential store, the 300 s refresh and its retries.
#include "Common/APIClient.h"
#include "Common/LOLWindow.h"
#include "Common/QXUser.h"
#include "PortalFixture.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"
#include "Wait.h"

#include "Foundation/DataFolder.h"
#include "Foundation/DebugLog.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Network/NetworkActivityIndicator.h"
#include "Services/FakeKeychain.h"
#include "Services/Services.h"
#include "UI/Storyboard.h"
#include "UI/ViewController.h"
#include "UI/Window.h"
#include "UserService.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTest>

#include <optional>

namespace {
FakeKeychain *keychain()
{
    return static_cast<FakeKeychain *>(Services::keychain());
}

QVariantMap archive()
{
    return PropertyList::readFile(QXUser::archivePath()).toMap();
}

int countOf(const QList<Portal::Request> &requests, const QString &kind, const QString &type = QString())
{
    int count = 0;
    for (const Portal::Request &request : requests) {
        if (request.queryValue("class") == kind && (type.isEmpty() || request.queryValue("type") == type))
            ++count;
    }
    return count;
}

// Stands in for the reward card of the account area (registered under the same name): its view
// keeps the bind data as properties.
class RecordingCard : public ViewController
{
public:
    void bindData(const QVariantMap &data) override
    {
        view()->setObjectName(QStringLiteral("RecordingCard"));
        view()->setProperty("title", data.value(QStringLiteral("title")));
        view()->setProperty("subtitle", data.value(QStringLiteral("subtitle")));
    }
};

struct Card
{
    QWidget *view;
    QString title() const { return view->property("title").toString(); }
    QString subtitle() const { return view->property("subtitle").toString(); }
    const Card *operator->() const { return this; }
};

QList<Card> rewardCards()
{
    QList<Card> cards;
    for (QWidget *view : LOLWindow::sharedWindow()->findChildren<QWidget *>(QStringLiteral("RecordingCard"),
                                                                            Qt::FindDirectChildrenOnly))
        cards.append(Card{view});
    return cards;
}
} // namespace

class TestSession : public QObject
{
    Q_OBJECT

    std::optional<VirtualClock> clock;
    std::optional<TestDataFolder> folder;
    std::optional<PortalFixture> portal;
    std::optional<Window> window;

    int points() { return countOf(portal->portal().requests(Portal::Service::Points), "point"); }
    int checkIns() { return countOf(portal->portal().requests(Portal::Service::Points), "jifen", "qiandao"); }
    int counts() { return countOf(portal->portal().requests(Portal::Service::Api), "umeng", "get"); }
    int all() { return int(portal->portal().requests().size()); }
    // Lets every request in flight be answered.
    void settle() { WAIT_VERIFY(!NetworkActivityIndicator::instance().isActive()); }

    // Signs in with the portal's sample account through the user service, as the login screen does.
    void signIn()
    {
        QVariantMap data;
        bool done = false;
        APIClient::sharedClient()->POST(
            Settings::host(Settings::Host::User) + "/api/action.ashx",
            {{"t", "login"},
             {"userName", UserService::SampleUserName},
             {"password", UserService::SamplePassword},
             {"loginmode", "username"},
             {"platform", "mobile"}},
            [&](HTTPTask *, const QJsonValue &answer) {
                data = answer.toObject().value("data").toObject().toVariantMap();
                done = true;
            },
            [&](HTTPTask *, const HTTPError &) { done = true; });
        WAIT_VERIFY(done);
        QVERIFY(!data.isEmpty());
        QXUser::loginWithData(data);
    }

private slots:
    void initTestCase()
    {
        Storyboard::registerScreen("Main", "QianDaoSuccessAlertView", [] { return new RecordingCard; });
    }

    void init()
    {
        clock.emplace();
        folder.emplace();
        portal.emplace();
        QVERIFY(portal->isRunning());
        Services::setKeychain(std::make_unique<FakeKeychain>());
        window.emplace();
        window->show();
    }

    void cleanup()
    {
        QXUser::resetSharedInstance();
        settle();
        clock->advance(1000);
        window.reset();
        portal.reset();
        Services::reset();
        folder.reset();
        clock.reset();
    }

    void signInRefreshesAtOnceAndChecksInOneSecondLater()
    {
        QXUser *user = QXUser::sharedInstance();
        QStringList order;
        connect(user, &QXUser::tokenChanged, this, [&] { order << "token"; });
        connect(user, &QXUser::uidChanged, this,
                [&, user] { order << (user->getIsLoged() ? "uid in" : "uid out"); });

        signIn();
        QCOMPARE(user->uid(), QString::number(UserService::SampleUserId)); // the number as text
        QCOMPARE(order, QStringList({"token", "uid in"}));
        WAIT_COMPARE(points(), 1);
        WAIT_COMPARE(counts(), 1);
        settle();
        QCOMPARE(checkIns(), 0);
        QCOMPARE(user->points(), qint64(200));

        clock->advance(999);
        settle();
        QCOMPARE(checkIns(), 0);
        clock->advance(1);
        WAIT_COMPARE(checkIns(), 1);
        // The check-in adds its 5 points, shows the card and refreshes the balance.
        WAIT_COMPARE(points(), 2);
        settle();
        QCOMPARE(user->points(), qint64(205));
        const auto request = portal->portal().requests(Portal::Service::Points).at(1);
        QCOMPARE(request.queryValue("userid"), user->uid());
        QCOMPARE(request.queryValue("appid"), QString("9"));
        QCOMPARE(rewardCards().size(), 1);
        QCOMPARE(rewardCards().first()->title(), QString("您已经成功签到,请收下5点积分"));
        QCOMPARE(rewardCards().first()->subtitle(), QString("天天签到,天天拿QB"));
        QVERIFY(LOLWindow::sharedWindow()->isVisible());
        // The first count answer gives 2 order and 1 task message.
        QCOMPARE(user->newOrderMessageCount(), qint64(2));
        QCOMPARE(user->newTaskMessageCount(), qint64(1));

        // The token is in the credential store with its reader's id, never in the file.
        QCOMPARE(keychain()->secrets.value(QXUser::kTokenKey),
                 QXUser::tokenEntry(user->uid(), user->token()));
        QCOMPARE(archive().value("token"), QVariant(QString()));
        QCOMPARE(archive().value("points"), QVariant(qlonglong(205)));

        // The card's button closes the window, which then takes no input.
        LOLWindow::sharedWindow()->hide();
        clock->advance(400);
        QVERIFY(rewardCards().isEmpty());
        QVERIFY(!LOLWindow::sharedWindow()->isVisible());
    }

    void logoutSendsNothing()
    {
        signIn();
        clock->advance(1000);
        WAIT_COMPARE(checkIns(), 1);
        settle();
        portal->portal().clearRequests();
        QXUser *user = QXUser::sharedInstance();
        user->logout();
        clock->advance(2000);
        settle();
        QCOMPARE(all(), 0);
        QVERIFY(!user->getIsLoged());
        QCOMPARE(user->uid(), QString());
        QCOMPARE(user->points(), qint64(0));
        QVERIFY(!keychain()->secrets.contains(QXUser::kTokenKey));
        QCOMPARE(archive().value("uid"), QVariant(QString()));
    }

    void countsAreAddedNotReplaced()
    {
        QXUser *user = QXUser::sharedInstance();
        user->setNewOrderMessageCount(1);
        user->setNewTaskMessageCount(4);
        portal->portal().setFailure("/app/?class=umeng",
                                    Portal::Failure::custom(R"({"orderMessage": 2, "taskMessage": null})"));
        user->updateOrderMessages();
        WAIT_COMPARE(user->newOrderMessageCount(), qint64(3));
        QCOMPARE(user->newTaskMessageCount(), qint64(4));
        QCOMPARE(archive().value("newOrderMessageCount"), QVariant(qlonglong(3)));
        QCOMPARE(archive().value("newTaskMessageCount"), QVariant(qlonglong(4)));
        // "abc" is the time in seconds, with its fraction.
        const QString abc = portal->portal().requests(Portal::Service::Api).last().queryValue("abc");
        QVERIFY(abc.toDouble() > 1e9);

        // An answer of another type changes nothing.
        portal->portal().setFailure("/app/?class=umeng", Portal::Failure::custom("[1, 2]"));
        user->updateOrderMessages();
        WAIT_COMPARE(counts(), 2);
        settle();
        QCOMPARE(user->newOrderMessageCount(), qint64(3));
    }

    void archiveRoundTripRestoresWithoutACheckIn()
    {
        QXUser *user = QXUser::sharedInstance();
        user->setToken("t0ken");
        user->setUid("12"); // a sign-in: let its requests finish first
        clock->advance(1000);
        WAIT_COMPARE(checkIns(), 1);
        settle();
        user->setName("剑圣");
        user->setAvatar("http://127.0.0.1/a.png");
        user->setMessages("m");
        user->setPoints(77);
        user->setNewOrderMessageCount(3);
        user->setNewTaskMessageCount(4);
        QVERIFY(user->save());

        QFile file(QXUser::archivePath());
        QCOMPARE(file.permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains("t0ken"));
        QCOMPARE(archive().keys(), QStringList({"avatar", "messages", "name", "newOrderMessageCount",
                                                "newTaskMessageCount", "points", "token", "uid"}));

        QXUser::resetSharedInstance();
        settle();
        portal->portal().clearRequests();
        user = QXUser::sharedInstance();
        QCOMPARE(user->uid(), QString("12"));
        // The token comes from the credential store after the restore has returned.
        QVERIFY(!user->getIsLoged());
        clock->flush();
        QCOMPARE(user->token(), QString("t0ken"));
        QCOMPARE(user->name(), QString("剑圣"));
        QCOMPARE(user->avatar(), QString("http://127.0.0.1/a.png"));
        QCOMPARE(user->messages(), QString("m"));
        QCOMPARE(user->points(), qint64(77));
        QCOMPARE(user->newOrderMessageCount(), qint64(3));
        QCOMPARE(user->newTaskMessageCount(), qint64(4));
        clock->advance(2000);
        settle();
        QCOMPARE(all(), 0);
    }

    // The restore asks the credential store without waiting (a prompt may wait for the reader): the
    // archived reader is shown at once and signed in only when the token comes. Meanwhile the store
    // is asked nothing else (a save, a sign-in or a sign-out is stored after the read), no request
    // of the reader is sent, and the token's arrival is no sign-in (no refresh, no check-in). A
    // refused read signs the archived reader out, as when no token is stored: nothing of it stays.
    void restoreWhileTheStoreIsAsked_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("refuses");
        // The token at the end: "stored" (the earlier run's), "new" (the sign-in's) or "" (none).
        QTest::addColumn<QString>("token");
        QTest::addColumn<QStringList>("calls");
        // What the store holds at the end: "stored", "new" or "" (nothing).
        QTest::addColumn<QString>("kept");
        const QString read = "read session-token";
        QTest::newRow("token comes late") << "" << false << "stored" << QStringList{read} << "stored";
        QTest::newRow("refused") << "" << true << "" << QStringList{read} << "stored";
        QTest::newRow("sign-in meanwhile")
            << "sign-in" << false << "new" << QStringList{read, "write session-token"} << "new";
        QTest::newRow("sign-out meanwhile")
            << "sign-out" << false << "" << QStringList{read, "delete session-token"} << "";
        QTest::newRow("refused, sign-in meanwhile")
            << "sign-in" << true << "new" << QStringList{read} << "stored";
    }
    void restoreWhileTheStoreIsAsked()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, refuses);
        QFETCH(QString, token);
        QFETCH(QStringList, calls);
        QFETCH(QString, kept);
        constexpr qint64 kPromptMs = 20000;
        QVERIFY(PropertyList::writeFile(QXUser::archivePath(), QVariantMap{{"uid", "12"},
                                                                           {"name", "剑圣"},
                                                                           {"points", 77},
                                                                           {"token", ""},
                                                                           {"newOrderMessageCount", 2}}));
        keychain()->secrets.insert(QXUser::kTokenKey, QXUser::tokenEntry("12", "stored-t0ken"));
        keychain()->available = !refuses;
        keychain()->answerDelayMs = kPromptMs;
        if (refuses)
            QTest::ignoreMessage(
                QtWarningMsg,
                "QXUser: no credential store can be reached; the sign-in is kept for this run only");

        QXUser *user = QXUser::sharedInstance();
        QCOMPARE(user->uid(), QString("12"));
        QCOMPARE(user->name(), QString("剑圣"));
        QCOMPARE(user->points(), qint64(77));
        QVERIFY(!user->getIsLoged());
        QVERIFY(!user->canSpend());
        int signIns = 0;
        connect(user, &QXUser::uidChanged, this, [&signIns, user] { signIns += user->getIsLoged(); });
        QVERIFY(user->save());
        QString newToken;
        if (meanwhile == "sign-in") {
            signIn();
            newToken = user->token();
            QVERIFY(!newToken.isEmpty());
            QCOMPARE(signIns, 1);
        } else if (meanwhile == "sign-out") {
            user->logout();
        }
        clock->advance(kPromptMs - 1);
        settle();
        // Nothing but the read was asked of the store; nothing of the restored reader was sent.
        QCOMPARE(keychain()->calls, QStringList{"read session-token"});
        if (meanwhile.isEmpty()) {
            QCOMPARE(all(), 0);
            QVERIFY(!user->getIsLoged());
        }

        clock->advance(1);
        settle();
        QCOMPARE(ScreenTestHelpers::hudTexts(&*window),
                 refuses && !token.isEmpty() ? QStringList{QXUser::kTokenKeptForRunText} : QStringList());
        // A write or delete asked for meanwhile follows the read, and takes its time too.
        clock->advance(kPromptMs);
        settle();
        QCOMPARE(keychain()->running, 0);
        const QHash<QString, QString> names{{"stored", "stored-t0ken"}, {"new", newToken}, {"", ""}};
        const QHash<QString, QString> entries{{"stored", QXUser::tokenEntry("12", "stored-t0ken")},
                                              {"new", QXUser::tokenEntry(user->uid(), newToken)},
                                              {"", ""}};
        QCOMPARE(user->token(), names.value(token));
        QCOMPARE(user->getIsLoged(), !token.isEmpty());
        QCOMPARE(user->canSpend(), !token.isEmpty());
        QCOMPARE(keychain()->calls, calls);
        QCOMPARE(keychain()->mostAtOnce, 1);
        QCOMPARE(keychain()->secrets.value(QXUser::kTokenKey), entries.value(kept));
        if (meanwhile.isEmpty() && refuses) {
            // Not signed in, the archived reader is gone with its counts.
            QCOMPARE(user->uid(), QString());
            QCOMPARE(user->name(), QString());
            QCOMPARE(user->newOrderMessageCount(), qint64(0));
            QCOMPARE(archive().value("uid"), QVariant(QString()));
        } else if (meanwhile.isEmpty()) {
            // The archived reader stays; the token's arrival is no sign-in.
            QCOMPARE(user->uid(), QString("12"));
            QCOMPARE(user->name(), QString("剑圣"));
            QCOMPARE(user->newOrderMessageCount(), qint64(2));
            clock->advance(2000);
            settle();
            QCOMPARE(all(), 0);
            QCOMPARE(signIns, 0);
        }
        // The store that refused is asked no more in this run.
        QVERIFY(user->save());
        clock->advance(kPromptMs);
        settle();
        QCOMPARE(keychain()->calls, calls);
        QFile file(QXUser::archivePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("t0ken"));
    }

    void olderArchiveTokenMovesToTheStore()
    {
        QVERIFY(PropertyList::writeFile(QXUser::archivePath(), QVariantMap{{"token", "old-token"},
                                                                           {"uid", 12},
                                                                           {"points", "30"},
                                                                           {"name", QVariant()},
                                                                           {"surprise", "ignored"}}));
        QXUser *user = QXUser::sharedInstance();
        QCOMPARE(user->token(), QString("old-token"));
        QCOMPARE(user->uid(), QString("12"));
        QCOMPARE(user->points(), qint64(30));
        QVERIFY(!keychain()->secrets.contains(QXUser::kTokenKey));
        QVERIFY(user->save());
        QCOMPARE(keychain()->secrets.value(QXUser::kTokenKey), QXUser::tokenEntry("12", "old-token"));
        QCOMPARE(archive().value("token"), QVariant(QString()));
    }

    // The credential store keeps the token with its reader's id: a token kept for another reader (or
    // an older version's bare token, whose reader is not known) signs the archived reader in with
    // nothing. The reader is signed out and the token removed.
    void tokenOfAnotherReaderSignsNobodyIn_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("another reader's") << QXUser::tokenEntry("34", "t0ken-of-34");
        QTest::newRow("a bare token") << QString("t0ken-of-34");
    }
    void tokenOfAnotherReaderSignsNobodyIn()
    {
        QFETCH(QString, entry);
        QVERIFY(PropertyList::writeFile(
            QXUser::archivePath(),
            QVariantMap{{"uid", "12"}, {"name", "剑圣"}, {"newOrderMessageCount", 3}}));
        keychain()->secrets.insert(QXUser::kTokenKey, entry);
        QXUser *user = QXUser::sharedInstance();
        bool everSignedIn = false;
        connect(user, &QXUser::tokenChanged, this,
                [&everSignedIn, user] { everSignedIn |= user->getIsLoged(); });
        WAIT_VERIFY(keychain()->calls.size() == 2 && keychain()->running == 0);
        settle();
        QVERIFY(!everSignedIn);
        QVERIFY(!user->getIsLoged());
        QCOMPARE(user->uid(), QString());
        QCOMPARE(user->newOrderMessageCount(), qint64(0));
        QCOMPARE(keychain()->calls, QStringList({"read session-token", "delete session-token"}));
        QVERIFY(!keychain()->secrets.contains(QXUser::kTokenKey));
        QCOMPARE(archive().value("uid"), QVariant(QString()));
        // Nothing was sent for the archived reader.
        QCOMPARE(checkIns(), 0);
        QCOMPARE(counts(), 0);
    }

    // The last wish wins: a sign-out while the store has not answered the sign-in's write leaves no
    // token in the store, also when the client quits before the answer (the write lands after the
    // sign-out): the next start finds a token without a reader and removes it.
    void signOutWhileTheStoreHoldsItsAnswer_data()
    {
        QTest::addColumn<bool>("quitBeforeTheAnswer");
        QTest::newRow("quit before the answer") << true;
        QTest::newRow("answer after the sign-out") << false;
    }
    void signOutWhileTheStoreHoldsItsAnswer()
    {
        QFETCH(bool, quitBeforeTheAnswer);
        constexpr qint64 kHeldMs = 20000;
        keychain()->answerDelayMs = kHeldMs;
        signIn();
        QXUser *user = QXUser::sharedInstance();
        QCOMPARE(keychain()->calls, QStringList{"write session-token"});
        user->logout();
        settle();
        if (!quitBeforeTheAnswer) {
            clock->advance(kHeldMs);
            settle();
            // The write's answer came: the sign-out's removal follows.
            QCOMPARE(keychain()->calls, QStringList({"write session-token", "delete session-token"}));
            QVERIFY(!keychain()->secrets.contains(QXUser::kTokenKey));
        } else {
            QVERIFY(keychain()->secrets.contains(QXUser::kTokenKey));
        }
        // The client quits; the store's answers still on their way reach nobody.
        QXUser::resetSharedInstance();
        clock->advance(2 * kHeldMs);
        settle();

        keychain()->answerDelayMs = 0;
        keychain()->calls.clear();
        user = QXUser::sharedInstance();
        WAIT_VERIFY(keychain()->running == 0);
        settle();
        QVERIFY(!user->getIsLoged());
        QVERIFY(!keychain()->secrets.contains(QXUser::kTokenKey));
        QVERIFY(!QFileInfo::exists(QXUser::tokenNotePath()));
        // A start that knows of no token asks the store nothing.
        QXUser::resetSharedInstance();
        keychain()->calls.clear();
        QXUser::sharedInstance();
        QCoreApplication::processEvents();
        QCOMPARE(keychain()->calls, QStringList());
    }

    // An archive that cannot be read is moved aside once (a huge one is not even read); one of the
    // right kind with values of the wrong kinds stays, its values unused.
    void unreadableArchivesLeaveAnEmptySession_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("movedAside");
        QTest::newRow("not a property list") << QByteArray("garbage") << qint64(0) << true;
        QTest::newRow("an array") << PropertyList::toXml(QVariantList{1, 2}) << qint64(0) << true;
        QTest::newRow("wrong types") << PropertyList::toXml(
                                            QVariantMap{{"uid", QVariantList{1}}, {"points", QVariantMap()}})
                                     << qint64(0) << false;
        QTest::newRow("4 GiB, sparse") << QByteArray() << (qint64(4) << 30) << true;
    }
    void unreadableArchivesLeaveAnEmptySession()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        QFETCH(bool, movedAside);
        QFile file(QXUser::archivePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        if (size > 0)
            QVERIFY(file.resize(size));
        file.close();
        QXUser *user = QXUser::sharedInstance();
        QCOMPARE(user->uid(), QString());
        QCOMPARE(user->points(), qint64(0));
        QVERIFY(!user->getIsLoged());
        QCOMPARE(DataFolder::asideCopies(QXUser::archivePath(), "unreadable").size(), movedAside ? 1 : 0);
        QCOMPARE(QFileInfo::exists(QXUser::archivePath()), !movedAside);
    }

    // A credential store that fails (or whose prompt the reader cancels) is asked no more in that run:
    // each ask may raise the desktop's keyring prompt again. The token stays in memory for the run,
    // never in the clear, and the window says so once.
    void storeThatRefusesOnceIsAskedNoMore_data()
    {
        QTest::addColumn<bool>("refusesAtRestore");
        QTest::addColumn<QStringList>("calls");
        // Without an archive nobody is restored, so the store is first asked by the write; the one
        // removal after a failed write takes away a token a former reader may have left there.
        QTest::newRow("refuses the first write")
            << false << QStringList{"write session-token", "delete session-token"};
        QTest::newRow("refuses the restore") << true << QStringList{"read session-token"};
    }
    void storeThatRefusesOnceIsAskedNoMore()
    {
        QFETCH(bool, refusesAtRestore);
        QFETCH(QStringList, calls);
        // One line says what failed.
        QTest::ignoreMessage(
            QtWarningMsg,
            "QXUser: no credential store can be reached; the sign-in is kept for this run only");
        if (refusesAtRestore) {
            // An earlier run's session: its archive names the reader, so the restore asks the store.
            QXUser *earlier = QXUser::sharedInstance();
            earlier->setToken("old");
            earlier->setUid("12");
            clock->advance(1000);
            settle();
            QVERIFY(earlier->save());
            QXUser::resetSharedInstance();
            settle();
            keychain()->calls.clear();
        }
        keychain()->available = !refusesAtRestore;
        QXUser *user = QXUser::sharedInstance();
        keychain()->available = false;
        user->setToken("t0ken");
        QVERIFY(user->save());
        // The store would answer now; the run keeps to its decision (the shop, an exchange and a like
        // each save the session).
        keychain()->available = true;
        for (int i = 0; i < 3; ++i)
            QVERIFY(user->save());
        WAIT_COMPARE(keychain()->running, 0);
        QCOMPARE(keychain()->calls, calls);
        QCOMPARE(user->token(), QString("t0ken"));
        QVERIFY(!keychain()->secrets.values().contains("t0ken"));
        QFile file(QXUser::archivePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("t0ken"));

        QCOMPARE(ScreenTestHelpers::hudTexts(&*window), QStringList{QXUser::kTokenKeptForRunText});
        clock->advance(qint64(QXUser::kTokenKeptForRunSeconds * 1000) + 1000);
        ScreenTestHelpers::flushDeletes();
        user->logout();
        QVERIFY(user->save());
        QCOMPARE(ScreenTestHelpers::hudTexts(&*window), QStringList());
        QCOMPARE(keychain()->calls, calls);
    }

    void refreshEvery300Seconds()
    {
        QXUser::sharedInstance(); // signed out: the timer runs all the same
        clock->advance(QXUser::kUpdateIntervalMs - 1);
        settle();
        QCOMPARE(points(), 0);
        clock->advance(1);
        WAIT_COMPARE(points(), 1);
        WAIT_COMPARE(counts(), 1);
        settle();
        clock->advance(QXUser::kUpdateIntervalMs);
        WAIT_COMPARE(points(), 2);
        // Signed out, a refused refresh is not tried again.
        settle();
        QVERIFY(!QXUser::sharedInstance()->isPointsRetryPending());
    }

    void oneRetryChainAndNoneAfterSignOut()
    {
        QXUser *user = QXUser::sharedInstance();
        user->setToken("t0ken");
        portal->portal().setFailure("/data.ashx?class=point", Portal::Failure::custom(R"({"code": 0})"));
        portal->portal().setFailure("/data.ashx?class=jifen", Portal::Failure::serverError());
        user->setUid("12");
        WAIT_COMPARE(points(), 1);
        settle();
        QVERIFY(user->isPointsRetryPending());

        // Timer ticks and refreshes while a retry waits add no second chain: the refresh asked for
        // while the tick's request ran is sent once that one has ended.
        user->updateUserInfo();
        user->updatePoints();
        WAIT_COMPARE(points(), 3);
        settle();
        QVERIFY(user->isPointsRetryPending());
        clock->advance(QXUser::kPointsRetryMs);
        WAIT_COMPARE(points(), 4);
        settle();
        clock->advance(QXUser::kPointsRetryMs);
        WAIT_COMPARE(points(), 5);
        settle();
        QCOMPARE(points(), 5);

        // A failure is tried again too; code 1 ends the chain.
        portal->portal().setFailure("/data.ashx?class=point", Portal::Failure::serverError());
        clock->advance(QXUser::kPointsRetryMs);
        WAIT_COMPARE(points(), 6);
        settle();
        QVERIFY(user->isPointsRetryPending());

        user->logout();
        QVERIFY(!user->isPointsRetryPending());
        clock->advance(10 * QXUser::kPointsRetryMs);
        settle();
        QCOMPARE(points(), 6);
    }

    void balanceRetriesStayOneChainOver30Minutes()
    {
        QXUser *user = QXUser::sharedInstance();
        user->setToken("t0ken");
        portal->portal().setFailure("/data.ashx?class=point", Portal::Failure::custom(R"({"code": 0})"));
        portal->portal().setFailure("/data.ashx?class=jifen", Portal::Failure::serverError());
        user->setUid("12");
        settle();
        constexpr qint64 kSpanMs = 30 * 60 * 1000;
        int asked = 0;
        for (qint64 elapsed = 0; elapsed < kSpanMs; elapsed += QXUser::kPointsRetryMs) {
            clock->advance(QXUser::kPointsRetryMs);
            settle();
            // Refreshes asked for while a retry waits (the 300 s timer, a check-in) join the one chain.
            if (elapsed % 60000 == 0) {
                user->updatePoints();
                ++asked;
                settle();
            }
            QVERIFY(user->isPointsRetryPending());
        }
        // One request per 5 s, and one for each refresh asked for and each timer tick: never a
        // second chain.
        const int bound =
            1 + int(kSpanMs / QXUser::kPointsRetryMs) + asked + int(kSpanMs / QXUser::kUpdateIntervalMs);
        QVERIFY2(points() <= bound, qPrintable(QString("%1 requests, at most %2").arg(points()).arg(bound)));
        QVERIFY(points() >= int(kSpanMs / QXUser::kPointsRetryMs));
        QCOMPARE(user->points(), 0);

        // Signed out, the chain ends and no tick starts another.
        user->logout();
        const int before = points();
        clock->advance(kSpanMs);
        settle();
        QVERIFY(points() - before <= int(kSpanMs / QXUser::kUpdateIntervalMs));
        QVERIFY(!user->isPointsRetryPending());
    }

    void failedCheckInIsNotAnsweredFromTheStoredCopy()
    {
        QXUser *user = QXUser::sharedInstance();
        user->setToken("t0ken");
        user->setUid("12");
        clock->advance(1000);
        WAIT_COMPARE(checkIns(), 1);
        settle();
        const qint64 before = user->points();
        LOLWindow::sharedWindow()->hide();
        clock->advance(400);
        QVERIFY(rewardCards().isEmpty());

        // The next day's check-in fails: yesterday's stored success must not count again.
        portal->portal().setFailure("/data.ashx?class=jifen", Portal::Failure::serverError());
        user->qiandao();
        clock->advance(1000);
        WAIT_COMPARE(checkIns(), 2);
        settle();
        QCOMPARE(user->points(), before);
        QVERIFY(rewardCards().isEmpty());
    }
};

QTEST_MAIN(TestSession)
#include "tst_session.moc"
