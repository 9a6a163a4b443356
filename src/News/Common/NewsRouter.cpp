/*
 * Turns a news item and the screen it was tapped on into a Route, and can then open that route.
 * route() first rejects an item without an id, except a push payload. It sends column articles and
 * video-related items through columnRoute(), and otherwise chooses among the storyboard screens by
 * "type" and "typechild". The chosen screen is bound with either the whole item or a few picked
 * keys. openNewsWithData() runs route(), instantiates the screen through the storyboard registry,
 * recolours the navigation view when the route asks, binds the data and pushes, while
 * instantiate() and pushScreen() reach the same registry without routing.
 */
#include "NewsRouter.h"

#include "Common/Log.h"
#include "Common/UIViewController+AAAHUD.h"

#include "Foundation/DebugLog.h"
#include "Foundation/Json.h"
#include "UI/NavigationController.h"
#include "UI/Storyboard.h"
#include "UI/ViewController.h"

#include <QJsonValue>
#include <QWidget>

namespace {

const QString kMain = QStringLiteral("Main");
const QString kCos = QStringLiteral("cos");
const QString kArticle = QStringLiteral("NewsDetailViewController");
const QString kPictures = QStringLiteral("PicturePageViewController");
const QString kVideo = QStringLiteral("VideoViewController");
const QString kSpecial = QStringLiteral("SpecialTableViewController");
const QString kCosAlbum = QStringLiteral("CosDetailViewController");
const QString kDataError = QStringLiteral("数据错误");
constexpr double kDataErrorSeconds = 1.0;

// The bind dictionary: each named key with the item's value, a key the item lacks left out. The id
// is bound as text.
QVariantMap pick(const QVariantMap &item, std::initializer_list<const char *> keys)
{
    QVariantMap data;
    for (const char *name : keys) {
        const QString key = QString::fromLatin1(name);
        // A key present with a null value is dropped like a missing one, so the screen never
        // receives a null field.
        if (!item.contains(key) || item.value(key).isNull())
            continue;
        // The "aid" value goes through itemId(), so a numeric 123 and the text " 123 " both bind
        // as "123"; other keys keep their value and type.
        data.insert(key, key == QLatin1String("aid") ? NewsRouter::itemId(item.value(key)) : item.value(key));
    }
    return data;
}

// Every routing branch that opens a screen builds its Route here; the background stays unset, so
// callers add it afterwards.
NewsRouter::Route screen(const QString &storyboard, const QString &identifier, QVariantMap data)
{
    NewsRouter::Route route;
    route.kind = NewsRouter::Kind::Screen;
    route.storyboard = storyboard;
    route.identifier = identifier;
    route.data = std::move(data);
    return route;
}

// Column articles and the video page's related items carry their page as "html5" and, for columns,
// their id as "id".
NewsRouter::Route columnRoute(const QVariantMap &item, bool fromVideo)
{
    const QString type = Json::string(item, QStringLiteral("type"));
    QVariantMap data;
    if (item.contains(QStringLiteral("html5")))
        data.insert(QStringLiteral("url"), item.value(QStringLiteral("html5")));
    // Whichever key holds the id, the screen reads it back as "aid".
    const QString idKey = fromVideo ? QStringLiteral("aid") : QStringLiteral("id");
    data.insert(QStringLiteral("aid"), NewsRouter::itemId(item.value(idKey)));
    if (item.contains(QStringLiteral("title")))
        data.insert(QStringLiteral("title"), item.value(QStringLiteral("title")));
    // Only a column article hands the screen its whole item as "newsData".
    if (!fromVideo)
        data.insert(QStringLiteral("newsData"), item);
    // A picture item opens the pager with everything gathered so far: url, aid and title, plus
    // newsData for a column.
    if (type == QLatin1String("pic"))
        return screen(kMain, kPictures, data);
    if (fromVideo) {
        // For a video-related item that is not a picture, the gathered url and title are dropped:
        // the article page is bound with just "aid" and "type".
        data = pick(item, {"aid", "type"});
    } else if (item.contains(QStringLiteral("type"))) {
        data.insert(QStringLiteral("type"), item.value(QStringLiteral("type")));
    }
    return screen(kMain, kArticle, data);
}

} // namespace

QString NewsRouter::itemId(const QVariant &value)
{
    return Json::string(QJsonValue::fromVariant(value)).trimmed();
}

NewsRouter::Route NewsRouter::route(const QVariantMap &item, Variant variant)
{
    // Column articles are the one variant whose id sits under "id"; every other variant is checked
    // on "aid". An id of only spaces counts as missing, since itemId() trims it.
    const QString idKey = variant == Variant::ColumnArticle ? QStringLiteral("id") : QStringLiteral("aid");
    // A pushed payload opens its screen even without an id: the screen shows what it can of it.
    if (variant != Variant::PushPayload && itemId(item.value(idKey)).isEmpty())
        return {};

    const QString type = Json::string(item, QStringLiteral("type"));
    const QString typechild = Json::string(item, QStringLiteral("typechild"));

    // The two column-style variants are decided before the type table below, so their own rules
    // win; a "special" column item, for example, opens the article page.
    if (variant == Variant::ColumnArticle)
        return columnRoute(item, false);
    if (variant == Variant::VideoRelated) {
        if (type == QLatin1String("video")) {
            // ReloadInPlace carries the whole item and no storyboard, so instantiate() returns
            // nullptr for it and openNewsWithData() returns false without a message.
            Route route;
            route.kind = Kind::ReloadInPlace;
            route.data = item;
            return route;
        }
        return columnRoute(item, true);
    }

    // A push payload binds the whole item on every screen it reaches below; other variants bind
    // only the picked keys.
    const bool whole = variant == Variant::PushPayload;
    const bool newsColours = variant == Variant::NewsList || variant == Variant::SpecialPage;

    // The cosplay check must come before the plain "pic" one: an item with type "pic" and
    // typechild "cos1" opens the album, not the pager.
    if (type == QLatin1String("pic") &&
        (typechild == QLatin1String("cos") || typechild == QLatin1String("cos1"))) {
        Route route = screen(kCos, kCosAlbum, whole ? item : pick(item, {"aid", "typechild"}));
        // Album background by variant: NewsList and SpecialPage take the dark purple,
        // SearchResults and Favourites light grey, and a push payload leaves the view as it is.
        if (newsColours)
            route.background = QColor(40, 32, 73);
        else if (variant != Variant::PushPayload)
            route.background = QColor(246, 246, 246);
        return route;
    }
    if (type == QLatin1String("pic")) {
        Route route = screen(kMain, kPictures, whole ? item : pick(item, {"aid"}));
        // The pager turns the view black for NewsList, SpecialPage and SearchResults only.
        if (variant != Variant::Favourites && variant != Variant::PushPayload)
            route.background = QColor(Qt::black);
        return route;
    }
    if (type == QLatin1String("video"))
        return screen(kMain, kVideo, whole ? item : pick(item, {"aid", "type"}));
    // Only the news list and push payloads open the special page; a "special" item from search,
    // favourites or the special page itself falls through to the article page.
    if (type == QLatin1String("special") && (variant == Variant::NewsList || whole))
        return screen(kMain, kSpecial, whole ? item : pick(item, {"aid", "type", "typechild"}));
    // Anything else, a missing or unknown type included, opens the article page.
    return screen(kMain, kArticle, whole ? item : pick(item, {"aid", "type"}));
}

ViewController *NewsRouter::instantiate(const Route &route)
{
    // None and ReloadInPlace have no screen, so they return nullptr without a log line.
    if (route.kind != Kind::Screen)
        return nullptr;
    return instantiate(route.storyboard, route.identifier);
}

ViewController *NewsRouter::instantiate(const QString &storyboard, const QString &identifier)
{
    // Checking the registry first keeps an unregistered name away from Storyboard::instantiate();
    // the miss is logged and the caller gets nullptr.
    if (!Storyboard::contains(storyboard, identifier)) {
        DebugLog::line(lcCommon(),
                       QStringLiteral("NewsRouter: no screen %1/%2 to open").arg(storyboard, identifier));
        return nullptr;
    }
    return Storyboard::instantiate(storyboard, identifier);
}

bool NewsRouter::pushScreen(NavigationController *navigation, const QString &storyboard,
                            const QString &identifier, bool animated)
{
    if (!navigation)
        return false;
    ViewController *screen = instantiate(storyboard, identifier);
    if (!screen)
        return false;
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, animated);
    return true;
}

bool NewsRouter::openNewsWithData(ViewController *source, NavigationController *navigation,
                                  const QVariantMap &item, Variant variant)
{
    const Route decided = route(item, variant);
    // Only a route without an id shows the error message; with a null source the failure is
    // silent.
    if (decided.kind == Kind::None) {
        if (source)
            Feedback::showMessageHUD(source, kDataError, kDataErrorSeconds);
        return false;
    }
    // A ReloadInPlace route, or a missing navigation controller, returns false with no message.
    if (decided.kind != Kind::Screen || !navigation)
        return false;
    ViewController *next = instantiate(decided);
    if (!next)
        return false;
    // The colour is set on the navigation controller's own view and is not undone here, so it
    // remains after the pushed screen.
    if (decided.background) {
        QWidget *view = navigation->view();
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, *decided.background);
        view->setPalette(palette);
        view->setAutoFillBackground(true);
    }
    // Data is bound before the push, so the screen holds it from the moment it is pushed.
    next->bindData(decided.data);
    next->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(next, true);
    return true;
}
