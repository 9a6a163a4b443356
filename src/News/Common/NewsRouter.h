#pragma once

#include <QColor>
#include <QString>
#include <QVariantMap>

#include <optional>

class NavigationController;
class ViewController;

// The one routing table of news items: which screen an item opens and what that screen is bound
// with. Every list screen calls it with its own variant; the screens are reached by storyboard name,
// so a screen not registered yet is logged and nothing opens.
//
// Item keys read: "aid", "type", "typechild" (compared as text); column articles also "id", "html5"
// and "title".
class NewsRouter
{
public:
    // The screens that route items, each with its own table and navigation background.
    enum class Variant {
        NewsList,      // rows 1-5; picture pager black, cosplay album RGB(40,32,73)
        SpecialPage,   // a "special" item opens the article page; colours as the news list
        SearchResults, // picture pager black, cosplay album RGB(246,246,246)
        Favourites,    // picture pager unchanged, cosplay album RGB(246,246,246)
        ColumnArticle, // "pic" opens the picture pager, anything else the article page
        VideoRelated,  // "video" reloads the video page in place, "pic" the pager, else the article
        PushPayload,   // rows 1-5, bound with the whole payload
    };

    enum class Kind {
        None,          // nothing opens (no id)
        Screen,        // push `identifier` of `storyboard`, bound with `data`
        ReloadInPlace, // the video page binds the item itself and reloads
    };

    struct Route
    {
        Kind kind = Kind::None;
        QString storyboard;
        QString identifier;
        QVariantMap data;
        // The colour the navigation controller's view takes before the push, when it changes.
        std::optional<QColor> background;
    };

    // The decision alone: what `item` opens from a screen of `variant`. An item without an id opens
    // nothing (kind None), but for a push payload.
    static Route route(const QVariantMap &item, Variant variant);

    // Routes `item` and pushes the screen, animated and with the tab bar hidden, onto `navigation`.
    // `source` shows "数据错误" when the item has no id. True when a screen was pushed; a ReloadInPlace
    // route pushes nothing and returns false, the caller reloads itself.
    static bool openNewsWithData(ViewController *source, NavigationController *navigation,
                                 const QVariantMap &item, Variant variant);

    // The screen registered for a route, or nullptr with one line in the log while none is.
    static ViewController *instantiate(const Route &route);
    // The screen registered as storyboard/identifier, or nullptr with one line in the log while none is.
    static ViewController *instantiate(const QString &storyboard, const QString &identifier);
    // Pushes that screen, unbound and with the tab bar hidden, onto `navigation`; nothing without a
    // navigation controller or while the screen is not registered. True when a screen was pushed.
    static bool pushScreen(NavigationController *navigation, const QString &storyboard,
                           const QString &identifier, bool animated);

    // An item's id as text, the same whether it came as a number or as text; empty when missing.
    static QString itemId(const QVariant &value);
};
