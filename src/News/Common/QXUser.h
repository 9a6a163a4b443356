#pragma once

#include "Foundation/Scheduler.h"
#include "Services/Keychain.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class HTTPTask;
class QJsonValue;
class ViewController;
struct HTTPError;

// The user session: who is signed in, the point balance and the counts of new order and task
// messages. One shared object (sharedInstance()); screens watch its properties through the NOTIFY
// signals, which every setter emits synchronously, also when the value does not change.
//
// The session is kept in "userinfo.xml" in the documents folder (an XML property list of eight keys,
// written atomically with mode 0600) and restored when it is first used. The token is kept in the
// credential store (Services::keychain()), never in the file: the file holds "" under "token". A file
// from an older version that still holds a token is read, and the token moves to the store on the next
// save. The restore asks the store for the token without waiting: until it answers, the archived
// reader's uid, name and points are there but nobody is signed in (no token), and the token's arrival
// (tokenChanged(), no uidChanged(): no check-in) signs the reader in, unless a sign-in or sign-out came
// first. When the credential store cannot be reached (or its prompt is cancelled), it is not asked
// again in that run: the token is kept in memory for the run only, and the window says so once.
//
// Every 300 s the session refreshes its points and message counts. Each sign-in (the user id set
// while a token is set, see QXUserObserver) refreshes at once and sends the daily check-in 1 s later.
class QXUser : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString uid READ uid WRITE setUid NOTIFY uidChanged)
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString avatar READ avatar WRITE setAvatar NOTIFY avatarChanged)
    Q_PROPERTY(QString messages READ messages WRITE setMessages NOTIFY messagesChanged)
    Q_PROPERTY(qint64 points READ points WRITE setPoints NOTIFY pointsChanged)
    Q_PROPERTY(qint64 newOrderMessageCount READ newOrderMessageCount WRITE setNewOrderMessageCount NOTIFY
                   newOrderMessageCountChanged)
    Q_PROPERTY(qint64 newTaskMessageCount READ newTaskMessageCount WRITE setNewTaskMessageCount NOTIFY
                   newTaskMessageCountChanged)
    Q_PROPERTY(bool isLoged READ getIsLoged NOTIFY tokenChanged)
public:
    static constexpr qint64 kUpdateIntervalMs = 300 * 1000;
    static constexpr qint64 kPointsRetryMs = 5000;
    static constexpr qint64 kCheckInDelayMs = 1000;
    // The session archive in the documents folder, and the credential store's key of the token.
    static QString archivePath();
    // An empty file beside the archive while the credential store may hold a token this client
    // wrote (from before the write until a removal is confirmed).
    static QString tokenNotePath();
    static const QString kTokenKey;
    // The credential store's entry under kTokenKey: the token with its reader's uid (a JSON object
    // {"uid", "token"}), so that a restored token signs in only the reader it belongs to.
    static QString tokenEntry(const QString &uid, const QString &token);
    // The uid and token of an entry; none for anything else (an older version's bare token).
    static std::optional<std::pair<QString, QString>> readTokenEntry(const QString &entry);
    // Said once on the window when a sign-in can only be kept for this run (no credential store).
    static const QString kTokenKeptForRunText;
    static constexpr double kTokenKeptForRunSeconds = 3;

    // The shared session, made and restored on first use.
    static QXUser *sharedInstance();
    // Drops the shared session (its timer and pending requests go with it), so that the next
    // sharedInstance() makes and restores a new one, as a new launch would. For tests.
    static void resetSharedInstance();

    QString uid() const { return m_uid; }
    void setUid(const QString &uid);
    QString token() const { return m_token; }
    void setToken(const QString &token);
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString avatar() const { return m_avatar; }
    void setAvatar(const QString &avatar);
    QString messages() const { return m_messages; }
    void setMessages(const QString &messages);
    qint64 points() const { return m_points; }
    void setPoints(qint64 points);
    qint64 newOrderMessageCount() const { return m_newOrderMessageCount; }
    void setNewOrderMessageCount(qint64 count);
    qint64 newTaskMessageCount() const { return m_newTaskMessageCount; }
    void setNewTaskMessageCount(qint64 count);

    // Whether a user is signed in: the token is set and not empty.
    bool getIsLoged() const { return !m_token.isEmpty(); }
    // The repeating refresh timer (a Scheduler id).
    Scheduler::TimerId updateMessageTimer() const { return m_updateMessageTimer; }

    // Fills the session from the user service's sign-in data ("username", "token", "litpic",
    // "userid"; the token is set before the user id) and saves it.
    static void loginWithData(const QVariantMap &data);
    // Writes the archive (and the token to the credential store). False when the file could not be
    // written.
    bool save();
    // Empties the session (token first, then user id: no refresh follows) and saves it.
    void logout();

    // Refreshes the points, then the message counts.
    void updateUserInfo();
    // Refreshes the point balance; a refused or failed refresh of a signed-in user is tried again
    // 5 s later (one retry pending at a time). While the balance is not known (isPointsKnown()), a
    // failed refresh is not answered from the offline copy. A call while a refresh runs is sent when that one
    // ends (whose answer, older than the call, is then dropped), so the balance shown is never older than the
    // last call. settled runs once the balance asked for here is known or its request failed.
    void updatePoints(std::function<void()> settled = {});
    // Adds the new order and task message counts.
    void updateOrderMessages();
    // The daily check-in, 1 s later; its success adds the points and shows the reward card.
    void qiandao();

    // Adds points the service granted (held at the largest balance; the balance is then not known
    // until the service answers), saves, shows the reward card
    // with the title format filled with the points (one "%1") and the subtitle, and refreshes the
    // balance.
    void addReward(qint64 points, const QString &titleFormat, const QString &subtitle);
    // Shows the points-reward card ("Main"/"QianDaoSuccessAlertView") with the data on the shared
    // LOLWindow; nothing when no card is registered.
    static void showRewardCard(const QVariantMap &data);

    // Exchange orders of the signed-in reader, one at a time. The session, not the screen that asked,
    // sees each order through: the answer's "msg" (code 1 or not) shows for 2 s, a wrong answer or a
    // failure "请求异常,请重试" for 1.5 s, on the screen while it is open, else on the window. An order
    // the service took (code 1) takes localPrice off the balance at once; after it, and after a
    // failure (a request that timed out may have been taken), the balance is not known until the
    // service answers a refresh (retried every 5 s), and the next order is taken only then. An answer
    // that comes after the reader signed out (or another signed in) changes nothing. answered runs
    // when the service has answered (or failed), before the message shows; the order itself ends
    // (orderingChanged()) only once the balance after it is known. False, with nothing sent, unless
    // canSpend().
    bool placeOrder(const QString &sign, ViewController *asker, qint64 localPrice,
                    std::function<void()> answered = {});
    bool isOrdering() const { return m_ordering; }

    // Whether the balance is the service's: false from a change of points here (a reward, an order)
    // until the service has answered a balance request; an offline copy never answers it meanwhile.
    bool isPointsKnown() const { return m_pointsKnown; }
    // Whether points may be spent now: a reader is signed in, no order runs and the balance is
    // known. A spending control follows canSpendChanged().
    bool canSpend() const { return getIsLoged() && !m_ordering && m_pointsKnown; }

    // Whether a points retry is waiting (tests).
    bool isPointsRetryPending() const { return Scheduler::isPending(m_pointsRetry); }

    // QQ sign-in and binding (QXUser+Helper.cpp). The binding information is a map of "key" (the QQ
    // user id), "token" (the QQ access token), "nickName", "name" (the QQ user name), "app"
    // ("mobileqq") and "action" ("exists" or "add").
    static constexpr qint64 kBindRetryMs = 5000;
    enum class BindResult { Bound, Refused, Failed };
    using BindCompletion = std::function<void(BindResult result)>;

    // POSTs the binding information to the open service (a form, never stored). An answer whose
    // "uid" is below 0 calls failure. Any other answer calls success with the answer, after signing
    // the session in when the answer carries a non-empty "token" and "username" and a "uid" of 1 or
    // more (avatar: avatarUrl() of that uid). A request failure hides the window's HUD and alerts
    // the error's description; neither function is called then.
    static HTTPTask *uploadQQInfo(const QVariantMap &info,
                                  std::function<void(const QJsonValue &answer)> success,
                                  std::function<void()> failure);
    // The QQ sign-in from the parent screen: the social client authorises the user at QQ, then the
    // open service signs in the bound own account, or the user chooses to create an account or to
    // sign in to an existing one, which the QQ account is then bound to (the registration or login
    // screen opened with the binding information).
    static void qqLoginWithParentViewController(ViewController *parent);
    // The binding information for a QQ account the social client authorised ("action" "exists").
    static QVariantMap qqBindingInfo(const QString &qqUserId, const QString &accessToken,
                                     const QString &userName);
    // The avatar picture of an own account: the avatar host's "/avatar.php?uid=<uid>&size=middle",
    // built from the validated number only; empty when uid is not a user id of 1 or more.
    static QString avatarUrl(const QJsonValue &uid);

    // Binds the QQ account to the user just signed in: sends the binding with "action" "add" and the
    // session's name as "nickName"; done hears the outcome (a request failure was alerted). A refusal
    // is sent once more, silently, 5 s later, unless another user has signed in by then; the outcome
    // of that retry is only logged. The binding is kept only until then.
    void bindQQAccount(const QVariantMap &binding, BindCompletion done);
    // Whether the silent bind retry is waiting (tests).
    bool isBindRetryPending() const { return Scheduler::isPending(m_bindRetry); }

signals:
    void uidChanged();
    void tokenChanged();
    void nameChanged();
    void avatarChanged();
    void messagesChanged();
    void pointsChanged();
    void newOrderMessageCountChanged();
    void newTaskMessageCountChanged();
    void orderingChanged();
    void pointsKnownChanged();
    // Emitted when canSpend() may have changed.
    void canSpendChanged();

private:
    QXUser();
    ~QXUser() override;
    void restore();
    void tokenRead(Keychain::Result result, const QString &stored, const QString &uid);
    void storeToken();
    void removeTokenAfterFailure();
    void beginReader(const QString &uid);
    void setOrdering(bool ordering);
    void setPointsKnown(bool known);
    void settlePoints();
    void giveUpKeychain();
    void noteTokenKeptForRun();

    using BindingAnswered = std::function<void(bool refused, const QJsonValue &answer)>;
    using BindingFailed = std::function<void(const HTTPError &error)>;
    // POSTs the binding information to the open service and signs in the whole session an
    // answer carries; answered hears whether the answer refused the binding.
    static HTTPTask *sendBinding(const QVariantMap &info, BindingAnswered answered, BindingFailed failed);
    static void alertBindingFailure(const HTTPError &error);
    void retryBinding(const QVariantMap &info, const QString &uid);

    QString m_uid;
    QString m_token;
    QString m_name;
    QString m_avatar;
    QString m_messages;
    qint64 m_points = 0;
    qint64 m_newOrderMessageCount = 0;
    qint64 m_newTaskMessageCount = 0;

    Scheduler::TimerId m_updateMessageTimer = 0;
    Scheduler::TimerId m_pointsRetry = 0;
    Scheduler::TimerId m_bindRetry = 0;
    QPointer<HTTPTask> m_pointsTask;
    QString m_pointsUid;
    // A refresh asked for while one ran: sent when that one ends.
    bool m_pointsAgain = false;
    std::vector<std::function<void()>> m_pointsSettled;
    bool m_ordering = false;
    bool m_pointsKnown = true;
    quint64 m_orderGeneration = 0;
    // The token as the credential store holds it; unknown until first read or written.
    QString m_storedToken;
    bool m_storedTokenKnown = false;
    // A request of the credential store (the restore's read, a write, a delete) is on its way; a save
    // meanwhile is stored after it.
    bool m_storing = false;
    bool m_storeAgain = false;
    // The credential store failed once in this run: it is not asked again (but for one removal of the
    // token it may still hold, removeTokenAfterFailure()).
    bool m_keychainGaveUp = false;
    bool m_removedAfterFailure = false;
    bool m_notedTokenKeptForRun = false;
};
