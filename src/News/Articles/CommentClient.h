#pragma once

#include "Common/AnswerScope.h"
#include "Common/RetriedRequest.h"
#include "Network/HTTPSessionManager.h"

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

#include <functional>

class PopInputView;

// The client side of the comment service: its requests and answers in one place, shared by the item
// screens (article, video, picture pager, cosplay album) and the comment screen. Every request goes
// through the shared APIClient to the comment host under "/comment2/api/": GETs get the application
// id and fall back to their stored answer when they fail; POSTs send form fields.
//
// A thread is named by the item id and a domain; an empty domain is the news site's own
// (Settings::newsSiteDomain()). Item ids enter URLs percent-encoded.
class CommentClient
{
public:
    CommentClient() = delete;

    static constexpr int kPerPage = 10;
    static constexpr int kCountRetryMs = RetriedRequest::kRetryMs;
    static constexpr double kPostResultSeconds = 2.0;
    static constexpr int kItemPageHideMs = 1000;
    // The name and user id of a comment posted while nobody is signed in.
    static inline const QString kAnonymousName = QStringLiteral("枫果手机网友");

    enum class PostKind {
        ItemPage,      // the article and video pages: twelve fields
        CommentScreen, // the comment screen: the same plus "source" = "mobile"
    };

    // The thread's domain: the given one, or the news site's when it is empty.
    static QString threadDomain(const QString &domain);

    // Addresses (absolute, on the comment host).
    static QString newestListUrl(const QString &aid, int page);
    static QString hotListUrl(const QString &aid);
    static QString countUrl(const QString &aid);
    static QString postUrl();
    static QString voteUrl();
    static QString reportUrl();
    // The query parameters of both lists: "param1" = the thread's domain.
    static QVariantMap listParameters(const QString &domain);

    // The page to ask for to load more newest comments when `shown` are listed: 1 + shown / 10.
    static int nextPage(int shown) { return 1 + shown / kPerPage; }
    // Whether a page of `items` newest comments lets the list ask for another one.
    static bool pageKeepsPaging(int items) { return items >= kPerPage; }

    // "回复楼主:" for the comment itself (floor 0), "回复<n>楼:" for its floor n.
    static QString replyPrefix(int storeyNumber);
    // The form fields of a post. `content` is sent as given (a reply carries its prefix already); `rid`
    // is 0 for a new comment, else the id of the comment or floor replied to, as the comment carries
    // it. The poster is the signed-in session's name and uid, or the anonymous name and the number 0.
    static QVariantMap postFields(PostKind kind, const QString &aid, const QString &domain,
                                  const QString &title, const QString &content, const QVariant &rid = 0);
    static QVariantMap voteFields(const QVariant &cid);
    static QVariantMap reportFields(const QVariant &cid);

    // Whether a post's answer says the comment was accepted: an array whose element 0 is an object
    // with a true "status".
    static bool isAccepted(const QJsonValue &answer);

    using Success = HTTPSessionManager::Success;
    using Failure = HTTPSessionManager::Failure;
    // The comments of a list answer: its "items" when that is an array (elements that are not objects
    // are left out); an empty list when absent. nullopt when the answer is not a dictionary or its
    // items are not a list. Only a list answer of this shape is kept as the offline copy.
    static std::optional<QVariantList> listItems(const QJsonValue &answer);
    // Whether listItems gives a list for the answer, found without converting its comments.
    static bool isListAnswer(const QJsonValue &answer);
    static HTTPTask *getNewestList(const QString &aid, const QString &domain, int page, Success success,
                                   Failure failure, const AnswerScope &scope = {});
    static HTTPTask *getHotList(const QString &aid, const QString &domain, Success success, Failure failure,
                                const AnswerScope &scope = {});
    static HTTPTask *postComment(const QVariantMap &fields, Success success, Failure failure);
    static HTTPTask *vote(const QVariant &cid, Success success, Failure failure);
    static HTTPTask *report(const QVariant &cid, Success success, Failure failure);

    // Asks for the item's comment count and hands the answer's "count" to `show` (as the answer
    // carries it; undefined for an answer without one, or one that is not an object). A failure with nothing
    // stored asks again 5 s later, until an answer comes. Each sender has at most one count request or
    // pending retry: a new call for the same sender replaces it, and everything stops when the sender is
    // destroyed (`show` is never called after that).
    static void fetchCount(QObject *sender, const QString &aid, std::function<void(const QJsonValue &)> show);
    // Whether the sender has a retry waiting (for tests).
    static bool hasPendingCountRetry(QObject *sender);

    // The send handler of the item pages' input pop-up: posts `text` as an item-page post for the item
    // with a progress HUD on the pop-up and its send button disabled. Accepted ("status" true): "发表成功"
    // on the window for 2 s, and 1 s later the send button is enabled and the pop-up hidden (if it is
    // still shown). Refused, or failed: "发表失败, 请重试" on the window for 2 s, the send button is
    // enabled again and the pop-up stays with its text.
    static void sendItemPagePost(PopInputView *popup, const QString &aid, const QString &title,
                                 const QString &text);
};
