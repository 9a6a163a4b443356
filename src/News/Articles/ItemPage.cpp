/*
 * Stateless helpers shared by the item screens: toggling a favourite with HUD feedback, pushing a
 * comment screen that starts with an embedded one's responses, showing the comment input pop-up,
 * and making and later restyling the navigation bar's count button. Callers keep the state (the
 * collected flag, the button pointer) and pass it back in on each call.
 */
#include "ItemPage.h"

#include "Articles/CommentClient.h"
#include "Articles/NewsCommentViewController.h"
#include "Articles/PopInputView.h"
#include "Common/QXCommon.h"
#include "Common/UIViewController+AAAHUD.h"

#include "Foundation/Json.h"
#include "Foundation/Scheduler.h"
#include "UI/Button.h"
#include "UI/Font.h"
#include "UI/NavigationController.h"

namespace {
const QColor kCountBackground(255, 127, 2);
}

bool ItemPage::toggleFavourite(ViewController *screen, const QString &aid, const QVariantMap &newsData,
                               bool isCollected)
{
    if (isCollected) {
        Feedback::showMessageHUD(screen, QStringLiteral("已取消收藏"), kFavouriteHudSeconds);
        QXCommon::uncacheCollectId(aid);
        // The return value is the new state, so removal answers false whatever the cache held.
        return false;
    }
    // A copy of the item's fields, so the caller's map keeps no "collectType".
    QVariantMap record = newsData;
    record.insert(QStringLiteral("collectType"), QStringLiteral("news"));
    if (!QXCommon::cacheCollectId(aid, record)) {
        // The defaults cannot take it without becoming unreadable: nothing is kept, and the reader knows.
        Feedback::showMessageHUD(screen, kFavouriteRefused, kFavouriteHudSeconds);
        return false;
    }
    Feedback::showMessageHUD(screen, QStringLiteral("已收藏"), kFavouriteHudSeconds);
    return true;
}

void ItemPage::pushPrefilledComments(NavigationController *navigation, const QString &aid,
                                     const QString &title, NewsCommentViewController *embedded, bool animated)
{
    if (!navigation || !embedded)
        return;
    auto *comments = new NewsCommentViewController;
    comments->bindData({{QStringLiteral("aid"), aid}, {QStringLiteral("title"), title}});
    // The pushed screen starts with both the list and the hot list the embedded screen already
    // holds.
    comments->setResponseObject(embedded->responseObject());
    comments->setHotCommentResponseObject(embedded->hotCommentResponseObject());
    navigation->pushViewController(comments, animated);
}

void ItemPage::showCommentInput(const QString &aid, const QString &title)
{
    auto *popup = new PopInputView;
    // The send callback runs only after the reader sends; if the pop-up is gone by then, nothing
    // is posted.
    const QPointer<PopInputView> guard = popup;
    popup->showWithTitle(QStringLiteral("写跟帖"), PopInputView::kDefaultMinLength, {},
                         [guard, aid, title](const QString &text) {
                             if (guard)
                                 CommentClient::sendItemPagePost(guard, aid, title, text);
                         });
}

Button *ItemPage::makeCountButton(std::function<void()> pressed)
{
    auto *button = new Button(Button::Custom);
    button->resize(60, 20);
    button->setFont(Font::system(12));
    button->setCornerRadius(2);
    button->setTitleColor(Qt::white);
    button->setHandler(std::move(pressed));
    return button;
}

void ItemPage::restyleCount(QObject *context, QPointer<Button> button, std::function<QJsonValue()> count)
{
    // The count is read when the timer fires, not now, so repeated calls each restyle with the
    // latest value.
    Scheduler::after(
        kCountRestyleMs,
        [button, count] {
            // The button may have been deleted during the delay; the QPointer is then null.
            if (!button)
                return;
            button->setBackgroundColor(kCountBackground);
            button->setTitle(QStringLiteral("%1条评论").arg(Json::string(count())));
        },
        context);
}
