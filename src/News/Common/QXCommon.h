#pragma once

#include <QDateTime>
#include <QNetworkRequest>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class ProgressHUD;
class QWidget;
class ViewController;

// Class methods shared by the screens, grouped by store.
class QXCommon
{
public:
    QXCommon() = delete;

    // --- Cache dates ---------------------------------------------------------------------------
    // The date of the last successful GET of a request, kept beside its offline answer in the
    // offline cache database under the request's cache key (see APICache).
    static void cacheDate(const QDateTime &date, const QNetworkRequest &request);
    // An invalid date when none is stored.
    static QDateTime getCachedDateForRequest(const QNetworkRequest &request);
    // The cache key of the request (the same key as APICache::getCachedKeyForRequest).
    static QString getCachedKeyForRequest(const QNetworkRequest &request);
    static void removeAllCacheDate();

    // --- String checks -------------------------------------------------------------------------
    // True for a string with at least one character; false for an invalid value, null, any other
    // type and "".
    static bool stringValid(const QVariant &object);
    // The object, or "" for an invalid or null value.
    static QVariant safeString(const QVariant &object);

    // --- Recently opened news ("recommendNews": at most 5 ids, oldest first) ---------------------
    static void cacheNewsID(const QString &newsId);
    // The ids, each followed by a comma; "" when none.
    static QString getCacheNewsID();

    // --- Favourites ("CacheCollectUserInfoKey": records by the id's text, so 12 and "12" are one) -
    // A favourite keeps the record's fields only (the item fields, "collectType", "typechild",
    // "isFromWebView"), each a string, number or boolean within its bound: a text is cut to
    // kFavouriteTextLimit characters, an address over kFavouriteAddressLimit or an id, type or date over
    // kFavouriteShortLimit is left out. So one huge answer can never swell the defaults file.
    static constexpr qsizetype kFavouriteTextLimit = 1024;
    static constexpr qsizetype kFavouriteAddressLimit = 4096;
    static constexpr qsizetype kFavouriteShortLimit = 64;
    static QVariantMap favouriteRecord(const QVariantMap &data);
    // Stores the record made of data; false when the defaults refuse it (the file would be too large to
    // read back), and nothing changes then.
    static bool cacheCollectId(const QVariant &collectId, const QVariantMap &data);
    static void uncacheCollectId(const QVariant &collectId);
    // The record, or an empty map when none is stored.
    static QVariantMap getCollectDataForId(const QVariant &collectId);
    // Every record; an invalid QVariant when nothing was ever stored, an empty list when all records
    // were removed.
    static QVariant getAllCollect();

    // --- Search history ("CacheSearchKeywordUserInfoKey": newest first, no duplicates) -----------
    static void cacheSearchKeyword(const QString &keyword);
    static void deleteSearchKeyword(const QString &keyword);
    // The stored list, or an invalid QVariant when none is stored.
    static QVariant getAllSearchKeywords();
    static void deleteAllSearchKeywords();

    // --- Dates -----------------------------------------------------------------------------------
    // "刚刚" (also for a time of exactly now or in the future), "%d分钟前", "%d小时前", "%d天前", or
    // "MM月dd日 HH时mm分" in local time from a week on.
    static QString dateStringWithTimeIntervalSince1970(double seconds);
    // The first 10 characters of the value's text read as seconds since 1970, as "yyyy年MM月dd日".
    static QString getDateYMD(const QVariant &value);

    // --- Local comment record --------------------------------------------------------------------
    // The data with "anonymous" 0 and the session's avatar, user id ("authorid") and name ("author").
    static QVariantMap makeCommentWithData(const QVariantMap &data);

    // --- Saved talents ("collectionTalent.db" in the documents folder, newest first) -------------
    static QVariant getAllCollectionTalentData();
    static void saveCollectionTalentData(const QVariantMap &data);
    static void removeCollectionTalentDataWithIndex(int index);

    // --- Presenters: from the topmost presented screen of the key window, animated ---------------
    // The web page screen ("Common" / "webViewController") in a QXNavigationController.
    static void presentWebViewControllerWithURL(const QString &url);
    // Opens a news item (e.g. from a push payload) by its "url", "type" and "typechild".
    static void presentNewsDetailViewControllerWithData(const QVariantMap &item);
    static void presentLoginViewController();
    // The login screen ("Main" / "loginNav"); data (a QQ account to bind) goes to its top screen.
    static void presentLoginViewControllerWithData(const QVariantMap &data);
    static void presentRegisterViewController();
    static void presentRegisterViewControllerWithData(const QVariantMap &data);
    // Wraps the screen in a QXNavigationController with the close button "关闭" and presents it.
    static void presentViewController(ViewController *screen);
    // Sets the close button "关闭" as the screen's left bar item.
    static void addCloseButton(ViewController *screen);

    // --- Push alias (the session's user id, alias type "uid") -----------------------------------
    static void addAlias();
    static void removeAlias();

    // --- Welcome guide and rating prompt ---------------------------------------------------------
    static void showWelcomeViewToView(QWidget *view);
    static constexpr qint64 kRatingPromptDelayMs = 90 * 1000;
    // Asks for a rating 90 s later, unless it was answered for this version.
    static void showAddCommentToAppStoreAvertView();
    // The version the rating prompt remembers (the application version; tests set their own).
    static QString bundleVersion();
    static void setBundleVersion(const QString &version);

    // --- Tab badges and HUDs ---------------------------------------------------------------------
    static void setTabbarItemBadgeValue(const QString &value, int index);
    static void resetTabbarItemBadgeValue();
    static ProgressHUD *showHUDAddedTo(QWidget *view, const QString &text, bool animated, double duration);
    static void hideHUDInView(QWidget *view);
};
