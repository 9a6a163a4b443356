#include "QXUser.h"

#include "AAAHUD.h"
#include "APIClient.h"
#include "LOLWindow.h"
#include "PointsClient.h"
#include "QXUserObserver.h"
#include "UIViewController+AAAHUD.h"

#include "Common/Log.h"
#include "Foundation/DataFolder.h"
#include "Foundation/DebugLog.h"
#include "Foundation/Json.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Settings.h"
#include "Services/Keychain.h"
#include "Services/Services.h"
#include "UI/ProgressHUD.h"
#include "UI/Storyboard.h"
#include "UI/ViewController.h"
#include "UI/Window.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>

#include <limits>

namespace {

QXUser *&sharedSlot()
{
    static QXUser *user = nullptr;
    return user;
}

const QString kAvatarKey = QStringLiteral("avatar");
const QString kNameKey = QStringLiteral("name");
const QString kTokenArchiveKey = QStringLiteral("token");
const QString kUidKey = QStringLiteral("uid");
const QString kMessagesKey = QStringLiteral("messages");
const QString kPointsKey = QStringLiteral("points");
const QString kOrderCountKey = QStringLiteral("newOrderMessageCount");
const QString kTaskCountKey = QStringLiteral("newTaskMessageCount");

// A text of the archive: strings as they are, numbers as their decimal text; anything else (a null
// entry included) is empty.
QString archivedText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
    case QMetaType::Bool:
        return Json::string(QJsonValue::fromVariant(value));
    default:
        return QString();
    }
}

// a + b, held at the bounds of qint64 instead of overflowing.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

const QString kOrderFailed = QStringLiteral("请求异常,请重试");
constexpr double kOrderAnswerSeconds = 2;
constexpr double kOrderFailedSeconds = 1.5;

qint64 archivedInteger(const QVariant &value)
{
    return Json::integer(QJsonValue::fromVariant(value));
}

// Shows the text on the window once the message it shows now (such as a screen's "登录成功") has
// gone, so that the reader sees both; a spinner is replaced at once.
void showAfterCurrentMessage(QPointer<QWidget> window, const QString &text, double seconds)
{
    if (!window)
        return;
    ProgressHUD *current = ProgressHUD::HUDForView(window);
    if (current && current->mode() == ProgressHUD::Text) {
        QObject::connect(
            current, &ProgressHUD::wasHidden, window,
            [window, text, seconds] { showAfterCurrentMessage(window, text, seconds); },
            Qt::SingleShotConnection);
        return;
    }
    AAAHUD::showMessageHUD(text, window, seconds);
}

} // namespace

const QString QXUser::kTokenKey = QStringLiteral("session-token");
const QString QXUser::kTokenKeptForRunText = QStringLiteral("登录信息未能保存，退出后需重新登录");

QString QXUser::archivePath()
{
    return DataFolder::filePath(DataFolder::ClientFile::UserArchive);
}

QString QXUser::tokenNotePath()
{
    return DataFolder::filePath(DataFolder::ClientFile::TokenNote);
}

QXUser *QXUser::sharedInstance()
{
    QXUser *&user = sharedSlot();
    if (!user) {
        // Made before it is restored, so that a call during the restore finds the one session
        // instead of making a second.
        user = new QXUser;
        user->m_updateMessageTimer = Scheduler::every(
            kUpdateIntervalMs, [user] { user->updateUserInfo(); }, user);
        user->restore();
        // Observed after the restore: a stored signed-in session sends no check-in at launch.
        QXUserObserver::sharedInstance()->observe(user);
    }
    return user;
}

void QXUser::resetSharedInstance()
{
    delete std::exchange(sharedSlot(), nullptr);
}

QXUser::QXUser() = default;

QXUser::~QXUser()
{
    Scheduler::cancel(m_updateMessageTimer);
    Scheduler::cancel(m_pointsRetry);
    Scheduler::cancel(m_bindRetry);
    if (m_pointsTask)
        m_pointsTask->cancel();
}

void QXUser::restore()
{
    const QString path = archivePath();
    // Only a regular file of this user, of at most the size a property list may have, is read (a FIFO
    // would block). A missing or unreadable one leaves the empty session; an unreadable one is moved
    // aside, once, so that no start reads it again.
    QByteArray bytes;
    const DataFolder::ReadStatus status =
        DataFolder::readRegularFile(path, PropertyList::kMaxFileBytes, bytes);
    const QVariant archive =
        status == DataFolder::ReadStatus::Read ? PropertyList::fromData(bytes) : QVariant();
    if (status != DataFolder::ReadStatus::Missing && archive.typeId() != QMetaType::QVariantMap &&
        DataFolder::setAside(path, QStringLiteral("unreadable")).isEmpty())
        qCWarning(lcCommon()) << "session: the unreadable user archive could not be moved aside";
    if (archive.typeId() == QMetaType::QVariantMap) {
        const QVariantMap values = archive.toMap();
        const auto text = [&values](const QString &key, void (QXUser::*setter)(const QString &),
                                    QXUser *user) {
            if (values.contains(key))
                (user->*setter)(archivedText(values.value(key)));
        };
        const auto integer = [&values](const QString &key, void (QXUser::*setter)(qint64), QXUser *user) {
            if (values.contains(key))
                (user->*setter)(archivedInteger(values.value(key)));
        };
        text(kAvatarKey, &QXUser::setAvatar, this);
        text(kNameKey, &QXUser::setName, this);
        text(kTokenArchiveKey, &QXUser::setToken, this);
        text(kUidKey, &QXUser::setUid, this);
        text(kMessagesKey, &QXUser::setMessages, this);
        integer(kPointsKey, &QXUser::setPoints, this);
        integer(kOrderCountKey, &QXUser::setNewOrderMessageCount, this);
        integer(kTaskCountKey, &QXUser::setNewTaskMessageCount, this);
    }
    if (!m_token.isEmpty())
        return; // an older archive's token: it moves to the credential store on the next save
    if (m_uid.isEmpty()) {
        // Nobody is signed in: no history of a former reader stays in the offline copy (a session
        // that ended without signing out, an archive that could not be read), and a token the store
        // holds without a reader (a write that landed after the sign-out, a removed data folder)
        // is removed. The store is asked only when this client wrote a token it has not seen
        // removed, so a signed-out start raises no keyring prompt.
        PointsClient::forgetHistories(QString());
        if (QFileInfo::exists(tokenNotePath()))
            storeToken();
        return;
    }
    // The token comes from the credential store later (its prompt may wait for the reader): meanwhile
    // the reader is shown from the archive but not signed in, and the read counts as the store's one
    // request under way, so a save meanwhile is stored after it.
    m_storing = true;
    const QString uid = m_uid;
    const QPointer<QXUser> self = this;
    Services::keychain()->startRead(kTokenKey, [self, uid](Keychain::Result result, const QString &stored) {
        if (!self)
            return;
        self->tokenRead(result, stored, uid);
    });
}

void QXUser::tokenRead(Keychain::Result result, const QString &stored, const QString &uid)
{
    m_storing = false;
    // Whether the restored reader is still the session's and not signed in: a sign-out or a sign-in
    // meanwhile stands.
    const bool waiting = m_uid == uid && m_token.isEmpty();
    bool signedIn = false;
    switch (result) {
    case Keychain::Result::Ok: {
        m_storedToken = stored;
        m_storedTokenKnown = true;
        // Only the token kept for this reader signs this reader in.
        const std::optional<std::pair<QString, QString>> entry = readTokenEntry(stored);
        if (waiting && entry && entry->first == uid && !entry->second.isEmpty()) {
            setToken(entry->second);
            signedIn = true;
        }
        break;
    }
    case Keychain::Result::NotFound:
        m_storedToken.clear();
        m_storedTokenKnown = true;
        QFile::remove(tokenNotePath());
        break;
    case Keychain::Result::Unavailable:
        // A store that failed (or whose prompt was cancelled) is not asked again in this run.
        giveUpKeychain();
        break;
    }
    if (waiting && !signedIn) {
        // The archived reader is not signed in: the session ends as at sign-out (the reader's
        // histories erased, the counts gone, a token kept for someone else removed).
        m_storeAgain = false;
        logout();
        return;
    }
    if (std::exchange(m_storeAgain, false))
        storeToken();
}

QString QXUser::tokenEntry(const QString &uid, const QString &token)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("uid"), uid}, {QStringLiteral("token"), token}})
            .toJson(QJsonDocument::Compact));
}

std::optional<std::pair<QString, QString>> QXUser::readTokenEntry(const QString &entry)
{
    const QJsonObject object = QJsonDocument::fromJson(entry.toUtf8()).object();
    const QJsonValue uid = object.value(QStringLiteral("uid"));
    const QJsonValue token = object.value(QStringLiteral("token"));
    if (!uid.isString() || !token.isString())
        return std::nullopt;
    return std::pair{uid.toString(), token.toString()};
}

void QXUser::setUid(const QString &uid)
{
    m_uid = uid;
    emit uidChanged();
}

void QXUser::setToken(const QString &token)
{
    m_token = token;
    emit tokenChanged();
    emit canSpendChanged();
}

void QXUser::setName(const QString &name)
{
    m_name = name;
    emit nameChanged();
}

void QXUser::setAvatar(const QString &avatar)
{
    m_avatar = avatar;
    emit avatarChanged();
}

void QXUser::setMessages(const QString &messages)
{
    m_messages = messages;
    emit messagesChanged();
}

void QXUser::setPoints(qint64 points)
{
    m_points = points;
    emit pointsChanged();
}

void QXUser::setNewOrderMessageCount(qint64 count)
{
    m_newOrderMessageCount = count;
    emit newOrderMessageCountChanged();
}

void QXUser::setNewTaskMessageCount(qint64 count)
{
    m_newTaskMessageCount = count;
    emit newTaskMessageCountChanged();
}

void QXUser::loginWithData(const QVariantMap &data)
{
    QXUser *user = sharedInstance();
    const auto text = [&data](const char *key) {
        return Json::string(QJsonValue::fromVariant(data.value(QString::fromLatin1(key))));
    };
    user->beginReader(text("userid"));
    user->setName(text("username"));
    user->setToken(text("token"));
    user->setAvatar(text("litpic"));
    // The token is set first, so that the sign-in logic sees a signed-in session.
    user->setUid(text("userid"));
    user->save();
}

void QXUser::beginReader(const QString &uid)
{
    if (m_uid.isEmpty() || m_uid == uid)
        return;
    // Another reader than the one the session still holds (one whose token the store did not give
    // back yet): nothing of the former reader's passes to the new one.
    PointsClient::forgetHistories(m_uid);
    setMessages(QString());
    setPoints(0);
    setNewOrderMessageCount(0);
    setNewTaskMessageCount(0);
}

void QXUser::storeToken()
{
    // What the store is to hold: the token with its reader's uid, or nothing.
    const QString wish = m_token.isEmpty() ? QString() : tokenEntry(m_uid, m_token);
    if (m_keychainGaveUp) {
        noteTokenKeptForRun();
        return;
    }
    // One request to the store at a time (each may raise the desktop's prompt): a save while one
    // runs is stored once that one has answered, whatever it answered, so the last wish wins.
    if (m_storing) {
        m_storeAgain = true;
        return;
    }
    if (m_storedTokenKnown && m_storedToken == wish)
        return;
    m_storing = true;
    m_storeAgain = false;
    const QPointer<QXUser> self = this;
    auto answered = [self, wish](Keychain::Result result) {
        if (!self)
            return;
        self->m_storing = false;
        if (result == Keychain::Result::Ok) {
            self->m_storedToken = wish;
            self->m_storedTokenKnown = true;
            if (wish.isEmpty())
                QFile::remove(tokenNotePath());
            if (std::exchange(self->m_storeAgain, false))
                self->storeToken();
            return;
        }
        self->m_storedTokenKnown = false;
        self->giveUpKeychain();
        self->noteTokenKeptForRun();
        // After a write that failed, the store may still hold a token of a former reader, or this
        // one's from before a sign-out: it is removed, once, so that it signs nobody in later.
        if (!wish.isEmpty())
            self->removeTokenAfterFailure();
    };
    Keychain *keychain = Services::keychain();
    if (wish.isEmpty()) {
        keychain->startDelete(kTokenKey, std::move(answered));
    } else {
        // Noted on disk before the write: a start that finds no reader then removes the token,
        // also one whose write landed after the sign-out or after the client quit.
        if (!DataFolder::writeFileAtomically(tokenNotePath(), QByteArray()))
            qCWarning(lcCommon, "QXUser: the note of the stored token could not be written");
        keychain->startWrite(kTokenKey, wish, std::move(answered));
    }
}

void QXUser::removeTokenAfterFailure()
{
    m_storeAgain = false;
    if (m_removedAfterFailure)
        return;
    m_removedAfterFailure = true;
    m_storing = true;
    const QPointer<QXUser> self = this;
    Services::keychain()->startDelete(kTokenKey, [self](Keychain::Result result) {
        if (!self)
            return;
        self->m_storing = false;
        if (result == Keychain::Result::Ok) {
            self->m_storedToken.clear();
            self->m_storedTokenKnown = true;
            QFile::remove(tokenNotePath());
        }
    });
}

void QXUser::giveUpKeychain()
{
    // Asked at most once per run: each call may raise the desktop's prompt (a keyring to create or
    // unlock), so after a failure or a cancelled prompt the token stays in memory for this run.
    m_keychainGaveUp = true;
    m_storedTokenKnown = false;
    qCWarning(lcCommon, "QXUser: no credential store can be reached; the sign-in is kept for this run only");
}

void QXUser::noteTokenKeptForRun()
{
    if (m_token.isEmpty() || m_notedTokenKeptForRun)
        return;
    m_notedTokenKeptForRun = true;
    showAfterCurrentMessage(Window::current(), kTokenKeptForRunText, kTokenKeptForRunSeconds);
}

bool QXUser::save()
{
    storeToken();
    QVariantMap archive;
    archive.insert(kAvatarKey, m_avatar);
    archive.insert(kNameKey, m_name);
    archive.insert(kTokenArchiveKey, QString()); // the token lives in the credential store
    archive.insert(kUidKey, m_uid);
    archive.insert(kMessagesKey, m_messages);
    archive.insert(kPointsKey, m_points);
    archive.insert(kOrderCountKey, m_newOrderMessageCount);
    archive.insert(kTaskCountKey, m_newTaskMessageCount);
    const bool written = DataFolder::writeFileAtomically(archivePath(), PropertyList::toXml(archive));
    if (!written)
        DEBUG_LOG_BOX(lcCommon(), QStringLiteral("error: the session could not be saved"));
    return written;
}

void QXUser::logout()
{
    // The order history holds card passwords: its stored pages go with the user.
    PointsClient::forgetHistories(m_uid);
    setToken(QString());
    setName(QString());
    setAvatar(QString());
    setUid(QString());
    setMessages(QString());
    setPoints(0);
    setNewOrderMessageCount(0);
    setNewTaskMessageCount(0);
    // No retry of the signed-out session is left waiting, and no answer of its refresh or order
    // lands on the next reader.
    Scheduler::cancel(m_pointsRetry);
    if (m_pointsTask)
        m_pointsTask->cancel();
    m_pointsTask = nullptr;
    m_pointsAgain = false;
    settlePoints();
    setPointsKnown(true);
    ++m_orderGeneration;
    setOrdering(false);
    save();
}

void QXUser::updateUserInfo()
{
    updatePoints();
    updateOrderMessages();
}

void QXUser::updatePoints(std::function<void()> settled)
{
    if (settled)
        m_pointsSettled.push_back(std::move(settled));
    if (m_pointsTask) {
        // One refresh at a time: the call is sent when the running one ends.
        if (m_pointsUid == m_uid) {
            m_pointsAgain = true;
            return;
        }
        // The running refresh is a former reader's: nobody waits for its answer.
        m_pointsTask->cancel();
        m_pointsTask = nullptr;
    }
    m_pointsAgain = false;
    Scheduler::cancel(m_pointsRetry);
    const QString uid = m_uid;
    m_pointsUid = uid;
    const QPointer<QXUser> self = this;
    // Tries again in 5 s while the same user is signed in; at most one retry waits.
    const auto retry = [self, uid] {
        if (!self || !self->getIsLoged() || self->m_uid != uid || Scheduler::isPending(self->m_pointsRetry))
            return;
        self->m_pointsRetry = Scheduler::after(
            kPointsRetryMs, [self] { self->updatePoints(); }, self);
    };
    // Whether a call came while this refresh ran: then its answer is older than that call, and the
    // refresh asked for is sent instead.
    const auto askedAgain = [self] {
        self->m_pointsTask = nullptr;
        if (!self->m_pointsAgain)
            return false;
        self->updatePoints();
        return true;
    };
    m_pointsTask = PointsClient::balance(
        uid,
        [self, uid, retry, askedAgain](HTTPTask *, const QJsonValue &answer) {
            if (!self || askedAgain())
                return;
            if (answer.isObject() && PointsClient::code(answer) != 1)
                retry();
            // An answer for a user who has since signed out (or another user) is dropped, and so is
            // an answer that holds no number: the balance stays as it was.
            const std::optional<qint64> balance = PointsClient::balanceOf(answer);
            if (answer.isObject() && PointsClient::code(answer) == 1 && self->m_uid == uid && balance) {
                self->setPoints(*balance);
                self->setPointsKnown(true);
                self->save();
            }
            self->settlePoints();
        },
        [self, retry, askedAgain](HTTPTask *, const HTTPError &) {
            if (!self || askedAgain())
                return;
            retry();
            self->settlePoints();
        },
        // After a change of points here, only the service knows the balance: an older stored one
        // must not stand in for it.
        m_pointsKnown ? PointsClient::Balance::MayBeStored : PointsClient::Balance::FromService,
        AnswerScope(this));
}

void QXUser::settlePoints()
{
    const std::vector<std::function<void()>> settled = std::exchange(m_pointsSettled, {});
    for (const std::function<void()> &done : settled)
        done();
}

void QXUser::setOrdering(bool ordering)
{
    if (m_ordering == ordering)
        return;
    m_ordering = ordering;
    emit orderingChanged();
    emit canSpendChanged();
}

void QXUser::setPointsKnown(bool known)
{
    if (m_pointsKnown == known)
        return;
    m_pointsKnown = known;
    emit pointsKnownChanged();
    emit canSpendChanged();
}

bool QXUser::placeOrder(const QString &sign, ViewController *asker, qint64 localPrice,
                        std::function<void()> answered)
{
    if (!canSpend())
        return false;
    setOrdering(true);
    const quint64 order = ++m_orderGeneration;
    const QString uid = m_uid;
    const QString token = m_token;
    const QPointer<QXUser> self = this;
    const QPointer<ViewController> screen = asker;
    // The order's message goes to the screen that asked while it is shown, else to the window, so a
    // reader who left the form still learns the outcome.
    const auto show = [screen](const QString &text, double seconds) {
        if (screen && screen->isViewLoaded() && screen->view()->isVisible())
            Feedback::showMessageHUD(screen, text, seconds);
        else if (Window *window = Window::current())
            AAAHUD::showMessageHUD(text, window, seconds);
    };
    // Whether the answer still belongs to this order of this reader; an order of a reader who has
    // signed out ends without a trace.
    const auto belongs = [self, order, uid, token] {
        if (!self || self->m_orderGeneration != order)
            return false;
        if (self->m_uid == uid && self->m_token == token)
            return true;
        self->setOrdering(false);
        return false;
    };
    // The balance the service holds after the order, before the next order is taken: until the
    // service answers, the balance is not known and nothing can be spent.
    const auto refreshThenEnd = [self, order] {
        self->setPointsKnown(false);
        self->updatePoints([self, order] {
            if (self && self->m_orderGeneration == order)
                self->setOrdering(false);
        });
    };
    PointsClient::exchange(
        sign,
        [self, belongs, show, refreshThenEnd, localPrice, answered](HTTPTask *, const QJsonValue &answer) {
            if (!belongs())
                return;
            if (answered)
                answered();
            if (!answer.isObject()) {
                show(kOrderFailed, kOrderFailedSeconds);
                refreshThenEnd();
                return;
            }
            const bool taken = PointsClient::code(answer) == 1;
            if (taken && localPrice > 0)
                self->setPoints(saturatingAdd(self->m_points, -localPrice));
            show(Json::string(answer.toObject().value(QStringLiteral("msg"))), kOrderAnswerSeconds);
            if (taken)
                refreshThenEnd();
            else
                self->setOrdering(false);
        },
        [belongs, show, refreshThenEnd, answered](HTTPTask *, const HTTPError &) {
            if (!belongs())
                return;
            if (answered)
                answered();
            // A request that timed out may have been taken: the balance says.
            show(kOrderFailed, kOrderFailedSeconds);
            refreshThenEnd();
        },
        AnswerScope(this));
    return true;
}

void QXUser::updateOrderMessages()
{
    const QString uid = m_uid;
    const QPointer<QXUser> self = this;
    APIClient::sharedClient()->GET(
        QStringLiteral("/app/?class=umeng&type=get"),
        {{QStringLiteral("uid"), uid},
         {QStringLiteral("abc"), static_cast<double>(Scheduler::now().toMSecsSinceEpoch()) / 1000.0}},
        [self](HTTPTask *, const QJsonValue &answer) {
            if (!answer.isObject())
                return;
            const QJsonObject object = answer.toObject();
            const QJsonValue order = object.value(QStringLiteral("orderMessage"));
            if (!order.isNull())
                self->setNewOrderMessageCount(
                    saturatingAdd(self->m_newOrderMessageCount, Json::integer(order)));
            const QJsonValue task = object.value(QStringLiteral("taskMessage"));
            if (!task.isNull())
                self->setNewTaskMessageCount(saturatingAdd(self->m_newTaskMessageCount, Json::integer(task)));
            self->save();
        },
        [](HTTPTask *, const HTTPError &error) {
            DEBUG_LOG_BOX(lcCommon(), QStringLiteral("error: %1").arg(error.description));
        },
        // Counts of a reader who has since signed out (or another reader) are neither added nor kept.
        APIClient::NoOption, {}, AnswerScope(this).sameUser());
}

void QXUser::qiandao()
{
    const QPointer<QXUser> self = this;
    Scheduler::after(
        kCheckInDelayMs,
        [self] {
            // A session signed out within the second sends no check-in.
            if (!self || !self->getIsLoged())
                return;
            // No offline copy: an earlier day's stored success must not count as today's. The reward
            // belongs to the reader who checked in.
            const AnswerScope reader = AnswerScope(self.data()).sameUser();
            PointsClient::checkInReward(self->m_uid,
                                        reader.bind([self](HTTPTask *, const QJsonValue &answer) {
                                            if (!answer.isObject() || PointsClient::code(answer) != 1)
                                                return;
                                            self->addReward(PointsClient::rewardOf(answer),
                                                            QStringLiteral("您已经成功签到,请收下%1点积分"),
                                                            QStringLiteral("天天签到,天天拿QB"));
                                        }),
                                        {});
        },
        this);
}

void QXUser::addReward(qint64 points, const QString &titleFormat, const QString &subtitle)
{
    setPoints(saturatingAdd(m_points, points));
    setPointsKnown(false);
    save();
    showRewardCard({
        {QStringLiteral("title"), titleFormat.arg(points)},
        {QStringLiteral("subtitle"), subtitle},
    });
    updatePoints();
}

void QXUser::showRewardCard(const QVariantMap &data)
{
    const QString name = QStringLiteral("QianDaoSuccessAlertView");
    if (!Storyboard::contains(QStringLiteral("Main"), name)) {
        qCWarning(lcCommon()) << "no reward card registered";
        return;
    }
    ViewController *screen = Storyboard::instantiate(QStringLiteral("Main"), name);
    screen->bindData(data);
    LOLWindow::sharedWindow()->showCard(screen);
}
