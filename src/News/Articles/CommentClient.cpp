/*
 * Builds the comment service's addresses, form fields and answer checks, and sends its requests
 * through the shared APIClient. Every address goes through commentApi, so the comment host and the
 * "/comment2/api/" path come from one place. The two list getters pass isListAnswer to APIClient
 * along with their callbacks. fetchCount keys its request on the sender plus one fixed name, so a
 * later call for the same sender replaces the earlier one. sendItemPagePost reaches its pop-up
 * only through a QPointer, so HUD, button and hide steps are skipped once the pop-up is gone,
 * while the window messages still show.
 */
#include "CommentClient.h"

#include "Articles/PopInputView.h"
#include "Common/AAAHUD.h"
#include "Common/APIClient.h"
#include "Common/QXUser.h"
#include "Common/RetriedRequest.h"
#include "Foundation/Json.h"
#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "UI/Button.h"
#include "UI/Window.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>

namespace {

// Each address is the comment host from Settings, then the fixed API path, then `path`; for
// example "vote.ashx" gives <host>/comment2/api/vote.ashx.
QString commentApi(const QString &path)
{
    return Settings::host(Settings::Host::Comment) + QStringLiteral("/comment2/api/") + path;
}

// Percent-encodes the text's UTF-8 bytes. The result is plain ASCII, so reading it as Latin-1
// loses nothing; for example the id "a b" becomes "a%20b".
QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// fetchCount and hasPendingCountRetry both use this name, so they look up the same per-sender
// request in RetriedRequest.
const QString kCountRequest = QStringLiteral("CommentClient.count");

} // namespace

QString CommentClient::threadDomain(const QString &domain)
{
    return domain.isEmpty() ? Settings::newsSiteDomain() : domain;
}

// Example: aid "42" and page 2 give …/newdata.ashx?format=json&param2=42&page=2&perpage=10.
QString CommentClient::newestListUrl(const QString &aid, int page)
{
    // Concatenated, not arg()-filled: an encoded id holds "%" followed by digits.
    return commentApi(QStringLiteral("newdata.ashx?format=json&param2=") + encoded(aid) +
                      QStringLiteral("&page=") + QString::number(page) + QStringLiteral("&perpage=") +
                      QString::number(kPerPage));
}

// The hot list is page 1 of the newest-list address with two extra parameters that sort by
// support, so it shares the page size of 10 and the id encoding.
QString CommentClient::hotListUrl(const QString &aid)
{
    return newestListUrl(aid, 1) + QStringLiteral("&param4=1&sort=support");
}

QString CommentClient::countUrl(const QString &aid)
{
    return commentApi(QStringLiteral("count.ashx?aid=") + encoded(aid));
}

QString CommentClient::postUrl()
{
    return commentApi(QStringLiteral("commentadd.ashx"));
}

QString CommentClient::voteUrl()
{
    return commentApi(QStringLiteral("vote.ashx"));
}

QString CommentClient::reportUrl()
{
    return commentApi(QStringLiteral("jvbao.ashx"));
}

QVariantMap CommentClient::listParameters(const QString &domain)
{
    return {{QStringLiteral("param1"), threadDomain(domain)}};
}

// Example: floor 3 gives "回复3楼:".
QString CommentClient::replyPrefix(int storeyNumber)
{
    return storeyNumber != 0 ? QStringLiteral("回复%1楼:").arg(storeyNumber) : QStringLiteral("回复楼主:");
}

// Only comment-screen posts take their domain from threadDomain. Item-page posts always name the
// news site's domain, whatever `domain` holds; sendItemPagePost passes an empty one.
QVariantMap CommentClient::postFields(PostKind kind, const QString &aid, const QString &domain,
                                      const QString &title, const QString &content, const QVariant &rid)
{
    QXUser *user = QXUser::sharedInstance();
    const bool signedIn = user->getIsLoged();
    // An invalid or JSON-null rid falls back to 0, so a missing id still sends a number. newsurl
    // is the feedback host plus the encoded id between slashes; for example id 42 gives <feedback
    // host>/42/.
    QVariantMap fields{
        {QStringLiteral("newsid"), aid},
        {QStringLiteral("domain"),
         kind == PostKind::ItemPage ? Settings::newsSiteDomain() : threadDomain(domain)},
        {QStringLiteral("content"), content},
        {QStringLiteral("user"), signedIn ? user->name() : kAnonymousName},
        {QStringLiteral("userid"), signedIn ? QVariant(user->uid()) : QVariant(0)},
        {QStringLiteral("channel"), 1},
        {QStringLiteral("commenttype"), 0},
        {QStringLiteral("format"), QStringLiteral("txt")},
        {QStringLiteral("qtype"), 0},
        {QStringLiteral("rid"), rid.isValid() && !rid.isNull() ? rid : QVariant(0)},
        {QStringLiteral("title"), title},
        {QStringLiteral("newsurl"),
         Settings::feedbackHost() + QLatin1Char('/') + encoded(aid) + QLatin1Char('/')},
    };
    if (kind == PostKind::CommentScreen)
        fields.insert(QStringLiteral("source"), QStringLiteral("mobile"));
    return fields;
}

// Apart from their addresses, the vote and report forms differ only in "vid": 1 here and 2 in
// reportFields.
QVariantMap CommentClient::voteFields(const QVariant &cid)
{
    return {{QStringLiteral("cid"), cid},
            {QStringLiteral("vid"), 1},
            {QStringLiteral("type"), QStringLiteral("json")}};
}

QVariantMap CommentClient::reportFields(const QVariant &cid)
{
    return {{QStringLiteral("cid"), cid},
            {QStringLiteral("vid"), 2},
            {QStringLiteral("type"), QStringLiteral("json")}};
}

// Examples: [] and [{"status":false}] are refused, and [{"status":true}] is accepted. How a
// non-boolean status counts is left to Json::boolean.
bool CommentClient::isAccepted(const QJsonValue &answer)
{
    if (!answer.isArray() || answer.toArray().isEmpty())
        return false;
    const QJsonValue first = answer.toArray().at(0);
    return first.isObject() && Json::boolean(first.toObject().value(QStringLiteral("status")));
}

// An absent or null "items" still counts as a list answer (no comments), so an empty thread is not
// treated as a bad answer. Any other type of "items", or a non-object answer, is rejected.
bool CommentClient::isListAnswer(const QJsonValue &answer)
{
    if (!answer.isObject())
        return false;
    const QJsonValue items = answer.toObject().value(QStringLiteral("items"));
    return items.isUndefined() || items.isNull() || items.isArray();
}

// Starts from isListAnswer so the two never disagree on the shape. Once that check passes, an
// "items" that is not an array can only be absent or null, and it yields an empty list.
std::optional<QVariantList> CommentClient::listItems(const QJsonValue &answer)
{
    if (!isListAnswer(answer))
        return std::nullopt;
    const QJsonValue items = answer.toObject().value(QStringLiteral("items"));
    if (!items.isArray())
        return QVariantList();
    QVariantList comments;
    for (const QJsonValue &item : items.toArray())
        if (item.isObject())
            comments.append(item.toObject().toVariantMap());
    return comments;
}

// `page` is sent as given; callers get it from nextPage, which derives it from the number of
// comments already shown.
HTTPTask *CommentClient::getNewestList(const QString &aid, const QString &domain, int page, Success success,
                                       Failure failure, const AnswerScope &scope)
{
    return APIClient::sharedClient()->GET(newestListUrl(aid, page), listParameters(domain),
                                          std::move(success), std::move(failure), APIClient::NoOption,
                                          isListAnswer, scope);
}

HTTPTask *CommentClient::getHotList(const QString &aid, const QString &domain, Success success,
                                    Failure failure, const AnswerScope &scope)
{
    return APIClient::sharedClient()->GET(hotListUrl(aid), listParameters(domain), std::move(success),
                                          std::move(failure), APIClient::NoOption, isListAnswer, scope);
}

// The fields go out exactly as postFields built them. A successful HTTP answer can still refuse
// the comment, so callers check isAccepted, as sendItemPagePost does.
HTTPTask *CommentClient::postComment(const QVariantMap &fields, Success success, Failure failure)
{
    return APIClient::sharedClient()->POST(postUrl(), fields, std::move(success), std::move(failure));
}

HTTPTask *CommentClient::vote(const QVariant &cid, Success success, Failure failure)
{
    return APIClient::sharedClient()->POST(voteUrl(), voteFields(cid), std::move(success),
                                           std::move(failure));
}

HTTPTask *CommentClient::report(const QVariant &cid, Success success, Failure failure)
{
    return APIClient::sharedClient()->POST(reportUrl(), reportFields(cid), std::move(success),
                                           std::move(failure));
}

// The lambda holds its own copy of `show`, so a temporary is fine to pass; a null `show` just
// drops the answer.
void CommentClient::fetchCount(QObject *sender, const QString &aid,
                               std::function<void(const QJsonValue &)> show)
{
    RetriedRequest::start(sender, kCountRequest, countUrl(aid), [show](const QJsonValue &answer) {
        // An answer that is not an object carries no count: it reaches `show` as a missing one.
        if (show)
            show(answer.toObject().value(QStringLiteral("count")));
    });
}

bool CommentClient::hasPendingCountRetry(QObject *sender)
{
    return RetriedRequest::hasPendingRetry(sender, kCountRequest);
}

void CommentClient::sendItemPagePost(PopInputView *popup, const QString &aid, const QString &title,
                                     const QString &text)
{
    // With no pop-up there is nowhere to show progress, so nothing is posted.
    if (!popup)
        return;
    // The pop-up may close or be destroyed while the post is in flight; once it is gone, every
    // step below that touches it becomes a no-op.
    QPointer<PopInputView> guard = popup;
    AAAHUD::showProgressHUDToView(popup);
    popup->setPosting(true);
    // Refused and failed posts share this path. It enables the send button again so the text kept
    // in the pop-up can be resent.
    const auto failed = [guard] {
        if (guard) {
            AAAHUD::hideHUDForView(guard);
            guard->setPosting(false);
        }
        AAAHUD::showMessageHUD(QStringLiteral("发表失败, 请重试"), Window::current(), kPostResultSeconds);
    };
    postComment(
        postFields(PostKind::ItemPage, aid, QString(), title, text),
        [guard, failed](HTTPTask *, const QJsonValue &answer) {
            // A refused comment is no success: its text stays in the pop-up to be sent again.
            if (!isAccepted(answer)) {
                failed();
                return;
            }
            if (guard)
                AAAHUD::hideHUDForView(guard);
            AAAHUD::showMessageHUD(QStringLiteral("发表成功"), Window::current(), kPostResultSeconds);
            // The send button stays disabled during the 1 s pause, so no second send can start. A
            // pop-up no longer shown by then is left untouched.
            Scheduler::after(kItemPageHideMs, [guard] {
                if (!guard || !guard->isShown())
                    return;
                guard->setPosting(false);
                guard->hide();
            });
        },
        [failed](HTTPTask *, const HTTPError &) { failed(); });
}
