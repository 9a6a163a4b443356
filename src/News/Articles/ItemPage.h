#pragma once

#include <QJsonValue>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

class Button;
class NavigationController;
class NewsCommentViewController;
class QObject;
class ViewController;

// What the item screens (article page, video page, cosplay album) do alike with their item.
namespace ItemPage {

inline constexpr int kCountRestyleMs = 500;
inline constexpr double kFavouriteHudSeconds = 1.0;

// Said when a favourite cannot be kept (the stored settings would grow past what can be read back).
inline const QString kFavouriteRefused = QStringLiteral("收藏失败");

// The favourite toggle: a favourite is removed ("已取消收藏"), anything else kept under `aid` as the
// item's fields with "collectType" "news" ("已收藏", or kFavouriteRefused when the store refuses it).
// Answers the new state.
bool toggleFavourite(ViewController *screen, const QString &aid, const QVariantMap &newsData,
                     bool isCollected);

// Pushes a new comment screen for the item, given the lists the embedded one has.
void pushPrefilledComments(NavigationController *navigation, const QString &aid, const QString &title,
                           NewsCommentViewController *embedded, bool animated);

// Shows the input pop-up "写跟帖" whose send posts the text as an item-page comment of the item.
void showCommentInput(const QString &aid, const QString &title);

// The count button of the navigation bar (60 x 20, white 12-pt title, corners of 2): made by the
// caller's first count; `restyleCount` turns it orange with "<count>条评论" 0.5 s later.
Button *makeCountButton(std::function<void()> pressed);
void restyleCount(QObject *context, QPointer<Button> button, std::function<QJsonValue()> count);

} // namespace ItemPage
