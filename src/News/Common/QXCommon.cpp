/*
 * Gathers the app-wide helpers the screens share: dates of cached answers (kept by APICache under
 * its request keys), and small stores in the standard user defaults for recently opened news ids,
 * favourites and search keywords. Saved talents go to a property-list file. The stores read the
 * whole value, change it and write it back, and several skip the write when nothing changed. The
 * presenters instantiate screens by storyboard name, wrap them in a QXNavigationController and
 * present them modally from the window's top presented screen, deleting them when there is none.
 * The rest covers the push alias, the welcome guide, a once-per-version rating prompt, tab badges
 * and HUDs.
 */
#include "QXCommon.h"

#include "Common/APICache.h"
#include "Common/NewsRouter.h"
#include "QXNavigationController.h"
#include "QXTabBarViewController.h"
#include "QXUser.h"
#include "QXWebViewController.h"
#include "UIAlertView+BlockExtensions.h"
#include "WelcomeView.h"

#include "Common/Log.h"
#include "Foundation/DataFolder.h"
#include "Foundation/DebugLog.h"
#include "Foundation/Json.h"
#include "Foundation/PropertyList.h"
#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Foundation/UserDefaults.h"
#include "Network/WebAddress.h"
#include "Services/LinkOpener.h"
#include "Services/PushClient.h"
#include "Services/Services.h"
#include "UI/AlertView.h"
#include "UI/BarButtonItem.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/ProgressHUD.h"
#include "UI/Storyboard.h"
#include "UI/TabBarController.h"
#include "UI/TabBarItem.h"
#include "UI/Window.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>

// --- Cache dates -------------------------------------------------------------------------------

void QXCommon::cacheDate(const QDateTime &date, const QNetworkRequest &request)
{
    // Stored under the same key getCachedDateForRequest() reads, so an equal request finds the
    // date again.
    APICache::storeDate(getCachedKeyForRequest(request), date);
}

QDateTime QXCommon::getCachedDateForRequest(const QNetworkRequest &request)
{
    return APICache::dateForKey(getCachedKeyForRequest(request));
}

QString QXCommon::getCachedKeyForRequest(const QNetworkRequest &request)
{
    return APICache::getCachedKeyForRequest(request);
}

void QXCommon::removeAllCacheDate()
{
    APICache::removeAllDates();
}

// --- String checks -----------------------------------------------------------------------------

namespace {

// "%@" of an id: a string as it is, a number as its decimal text.
QString idText(const QVariant &value)
{
    // Going through a JSON value makes the number 42 and the text "42" give the same key.
    return Json::string(QJsonValue::fromVariant(value));
}

UserDefaults &defaults()
{
    return UserDefaults::standard();
}

const QString kRecommendNewsKey = QStringLiteral("recommendNews");
const QString kCollectKey = QStringLiteral("CacheCollectUserInfoKey");
const QString kSearchKey = QStringLiteral("CacheSearchKeywordUserInfoKey");
const QString kLastVersionKey = QStringLiteral("LastVersionKey");
constexpr int kRecentNewsLimit = 5;

// Empty until setBundleVersion() fills it; bundleVersion() reads the application version
// meanwhile.
QString &bundleVersionOverride()
{
    static QString version;
    return version;
}

} // namespace

bool QXCommon::stringValid(const QVariant &object)
{
    // Only a real string counts: the number 5 fails even though it converts to "5".
    return object.typeId() == QMetaType::QString && !object.toString().isEmpty();
}

QVariant QXCommon::safeString(const QVariant &object)
{
    // A missing or null value becomes an empty string; anything else, a number included, comes
    // back unchanged.
    if (!object.isValid() || object.typeId() == QMetaType::Nullptr)
        return QString();
    return object;
}

// --- Recently opened news ----------------------------------------------------------------------

void QXCommon::cacheNewsID(const QString &newsId)
{
    const QVariant stored = defaults().value(kRecommendNewsKey);
    QVariantList ids;
    // A stored value of any other type is replaced by a fresh list holding just this id.
    if (stored.typeId() == QMetaType::QVariantList || stored.typeId() == QMetaType::QStringList) {
        ids = stored.toList();
        for (const QVariant &id : std::as_const(ids)) {
            // Only string entries are compared, so a stored number 12 does not block the text
            // "12".
            if (id.typeId() == QMetaType::QString && id.toString() == newsId)
                return;
        }
        ids.append(newsId);
        // The oldest ids drop from the front: with 5 stored, adding a sixth removes the first,
        // keeping the newest 5.
        while (ids.size() > kRecentNewsLimit)
            ids.removeFirst();
    } else {
        ids = {newsId};
    }
    defaults().setValue(kRecommendNewsKey, ids);
    defaults().synchronize();
}

QString QXCommon::getCacheNewsID()
{
    QString text;
    for (const QVariant &id : defaults().arrayForKey(kRecommendNewsKey))
        text += idText(id) + QLatin1Char(',');
    return text;
}

// --- Favourites --------------------------------------------------------------------------------

QVariantMap QXCommon::favouriteRecord(const QVariantMap &data)
{
    // The fields of a favourite, by what the reader may find in them: texts shown in the list are cut
    // to a line's worth of room, while an address, an id, a type or a date that runs past its bound is no
    // such value and is left out (a cut one would lead elsewhere).
    enum class Bound { Text, Address, Short };
    // This list is the whole whitelist: keys outside it are never copied into the record.
    static const QList<std::pair<QString, Bound>> fields = {
        {QStringLiteral("aid"), Bound::Short},          {QStringLiteral("click"), Bound::Short},
        {QStringLiteral("description"), Bound::Text},   {QStringLiteral("html5"), Bound::Address},
        {QStringLiteral("litpic"), Bound::Address},     {QStringLiteral("murl"), Bound::Address},
        {QStringLiteral("pubdate"), Bound::Short},      {QStringLiteral("timestamp"), Bound::Short},
        {QStringLiteral("title"), Bound::Text},         {QStringLiteral("type"), Bound::Short},
        {QStringLiteral("url"), Bound::Address},        {QStringLiteral("writer"), Bound::Text},
        {QStringLiteral("typechild"), Bound::Short},    {QStringLiteral("collectType"), Bound::Short},
        {QStringLiteral("isFromWebView"), Bound::Short}};
    QVariantMap record;
    for (const auto &[key, bound] : fields) {
        const QVariant value = data.value(key);
        // Numbers and booleans are kept whole; only strings are measured against a bound.
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            record.insert(key, value);
            break;
        case QMetaType::QString: {
            const QString text = value.toString();
            // Text is cut, not dropped, so a long title still keeps its beginning up to
            // kFavouriteTextLimit.
            if (bound == Bound::Text)
                record.insert(key, text.left(kFavouriteTextLimit));
            else if (text.size() <= (bound == Bound::Address ? kFavouriteAddressLimit : kFavouriteShortLimit))
                record.insert(key, text);
            break;
        }
        default: // lists, dictionaries, nulls: no field of a favourite holds one
            break;
        }
    }
    return record;
}

bool QXCommon::cacheCollectId(const QVariant &collectId, const QVariantMap &data)
{
    QVariantMap records = defaults().dictionaryForKey(kCollectKey);
    // Saving an id that is already stored replaces its record, so the favourites hold one record
    // per id.
    records.insert(idText(collectId), favouriteRecord(data));
    // On a failed write the function returns false before synchronizing.
    if (!defaults().setValue(kCollectKey, records))
        return false;
    defaults().synchronize();
    return true;
}

void QXCommon::uncacheCollectId(const QVariant &collectId)
{
    QVariantMap records = defaults().dictionaryForKey(kCollectKey);
    // An id that is not stored leaves the defaults untouched.
    if (records.remove(idText(collectId)) == 0)
        return;
    defaults().setValue(kCollectKey, records);
    defaults().synchronize();
}

QVariantMap QXCommon::getCollectDataForId(const QVariant &collectId)
{
    // A missing id or an entry that is not a dictionary gives an empty map.
    return defaults().dictionaryForKey(kCollectKey).value(idText(collectId)).toMap();
}

QVariant QXCommon::getAllCollect()
{
    const QVariant stored = defaults().value(kCollectKey);
    // Anything but a dictionary, a missing value included, reads as an invalid QVariant rather
    // than an empty list.
    if (stored.typeId() != QMetaType::QVariantMap)
        return QVariant();
    QVariantList records;
    // Records come out in the order of their id keys, which QVariantMap keeps sorted, not in the
    // order they were saved.
    for (const QVariant &record : stored.toMap())
        records.append(record);
    return records;
}

// --- Search history ----------------------------------------------------------------------------

void QXCommon::cacheSearchKeyword(const QString &keyword)
{
    QVariantList keywords = defaults().arrayForKey(kSearchKey);
    // An existing keyword keeps its place; a new one goes first, so the list runs from newest to
    // oldest.
    if (keywords.contains(QVariant(keyword)))
        return;
    keywords.prepend(keyword);
    defaults().setValue(kSearchKey, keywords);
    defaults().synchronize();
}

void QXCommon::deleteSearchKeyword(const QString &keyword)
{
    QVariantList keywords = defaults().arrayForKey(kSearchKey);
    // Only the first equal entry is removed; when none matches, nothing is written.
    if (!keywords.removeOne(QVariant(keyword)))
        return;
    defaults().setValue(kSearchKey, keywords);
    defaults().synchronize();
}

QVariant QXCommon::getAllSearchKeywords()
{
    const QVariant stored = defaults().value(kSearchKey);
    // Same rule as getAllCollect(): a stored value of any other type reads as invalid.
    return stored.typeId() == QMetaType::QVariantList ? stored : QVariant();
}

void QXCommon::deleteAllSearchKeywords()
{
    defaults().removeValue(kSearchKey);
    // Written at once, so a cleared history stays cleared after a crash.
    defaults().synchronize();
}

// --- Dates -------------------------------------------------------------------------------------

QString QXCommon::dateStringWithTimeIntervalSince1970(double seconds)
{
    const double now = static_cast<double>(Scheduler::now().toMSecsSinceEpoch()) / 1000.0;
    // Seconds elapsed; a future time gives a negative d and reads as just now.
    const double d = now - seconds;
    // A time of exactly now reads as just now as well (so does a time that is not a number).
    if (std::isnan(d) || d < 120)
        return QStringLiteral("刚刚");
    // 150 seconds ago gives 2 minutes (150 / 60), 7300 seconds gives 2 hours, and 90000 seconds
    // gives 1 day.
    const qint64 whole = static_cast<qint64>(std::trunc(d));
    if (d < 3600)
        return QStringLiteral("%1分钟前").arg(whole / 60);
    if (d < 86400)
        return QStringLiteral("%1小时前").arg(whole / 3600);
    // From 7 days on, the date itself is shown instead.
    if (d < 604800)
        return QStringLiteral("%1天前").arg(whole / 86400);
    // Far-off times are kept within the dates a calendar can show.
    const double clamped = std::clamp(seconds, -1e13, 1e13);
    // floor keeps negative times on the earlier millisecond.
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(clamped * 1000.0)));
    return time.toLocalTime().toString(QStringLiteral("MM月dd日 HH时mm分"));
}

QString QXCommon::getDateYMD(const QVariant &value)
{
    // Only the first 10 characters count, so a 13-digit number reads as its first 10 digits.
    const QString text = idText(value).left(10);
    const qint64 seconds = Json::integer(QJsonValue(text));
    return QDateTime::fromSecsSinceEpoch(seconds).toLocalTime().toString(QStringLiteral("yyyy年MM月dd日"));
}

// --- Local comment record ----------------------------------------------------------------------

QVariantMap QXCommon::makeCommentWithData(const QVariantMap &data)
{
    const QXUser *user = QXUser::sharedInstance();
    // The data is copied and its user fields overwritten from the current user, so a caller's own
    // author fields do not survive; anonymous is always 0.
    QVariantMap comment = data;
    comment.insert(QStringLiteral("anonymous"), 0);
    comment.insert(QStringLiteral("avatar"), user->avatar());
    comment.insert(QStringLiteral("authorid"), user->uid());
    comment.insert(QStringLiteral("author"), user->name());
    return comment;
}

// --- Saved talents -----------------------------------------------------------------------------

namespace {
QString talentPath()
{
    return DataFolder::filePath(DataFolder::ClientFile::SavedTalents);
}

QVariant readTalents()
{
    const QVariant stored = PropertyList::readFile(talentPath());
    // A missing file or content that is not a list reads as invalid, which
    // saveCollectionTalentData() takes as the cue to start a new list.
    return stored.typeId() == QMetaType::QVariantList ? stored : QVariant();
}
} // namespace

QVariant QXCommon::getAllCollectionTalentData()
{
    return readTalents();
}

void QXCommon::saveCollectionTalentData(const QVariantMap &data)
{
    const QVariantMap entry{{QStringLiteral("date"), Scheduler::now()}, {QStringLiteral("dataSource"), data}};
    const QVariant stored = readTalents();
    QVariantList talents = stored.toList();
    if (stored.isValid()) {
        // Talents match on the hero's numeric ID together with an equal selectedTalents value.
        const auto heroId = [](const QVariantMap &source) {
            return Json::integer(QJsonValue::fromVariant(
                source.value(QStringLiteral("heroInfo")).toMap().value(QStringLiteral("ID"))));
        };
        const QVariant selected = data.value(QStringLiteral("selectedTalents"));
        qsizetype found = -1;
        for (qsizetype i = 0; i < talents.size(); ++i) {
            const QVariantMap source = talents.at(i).toMap().value(QStringLiteral("dataSource")).toMap();
            // The loop does not stop at a match, so among several matches the last one wins.
            if (heroId(source) == heroId(data) && source.value(QStringLiteral("selectedTalents")) == selected)
                found = i;
        }
        // A match is moved to the front as it is, its old date kept; only a new entry carries the
        // current date.
        if (found >= 0)
            talents.move(found, 0);
        else
            talents.prepend(entry);
    } else {
        talents = {entry};
    }
    PropertyList::writeFile(talentPath(), talents);
}

void QXCommon::removeCollectionTalentDataWithIndex(int index)
{
    QVariantList talents = readTalents().toList();
    // An index outside the list leaves the file untouched.
    if (index < 0 || index >= talents.size())
        return;
    talents.removeAt(index);
    PropertyList::writeFile(talentPath(), talents);
}

// --- Presenters --------------------------------------------------------------------------------

namespace {

// The screen registered under the names, or nullptr with one line in the log while none is.
ViewController *screenNamed(const QString &storyboard, const QString &identifier)
{
    if (!Storyboard::contains(storyboard, identifier)) {
        DebugLog::line(lcCommon(),
                       QStringLiteral("QXCommon: no screen %1/%2 to open").arg(storyboard, identifier));
        return nullptr;
    }
    return Storyboard::instantiate(storyboard, identifier);
}

void present(ViewController *screen)
{
    Window *window = Window::current();
    ViewController *presenter = window ? window->topPresentedViewController() : nullptr;
    // Without a window or a screen to present from, the screen is deleted here, so callers hand
    // over ownership either way.
    if (!presenter) {
        delete screen;
        return;
    }
    presenter->presentViewController(screen, true);
}

QString itemText(const QVariantMap &item, const char *key)
{
    return Json::string(QJsonValue::fromVariant(item.value(QString::fromLatin1(key))));
}

} // namespace

void QXCommon::addCloseButton(ViewController *screen)
{
    // The button's action holds only a QPointer, so a tap after the screen is gone does nothing.
    const QPointer<ViewController> guard = screen;
    screen->navigationItem()->setLeftBarButtonItem(
        new BarButtonItem(QStringLiteral("关闭"), BarButtonItem::Plain, [guard] {
            if (guard)
                guard->dismissViewControllerAnimated(true);
        }));
}

void QXCommon::presentWebViewControllerWithURL(const QString &url)
{
    auto *screen = qobject_cast<QXWebViewController *>(
        Storyboard::instantiate(QStringLiteral("Common"), QStringLiteral("webViewController")));
    // A missing web screen, or one of another type, ends the call without presenting anything.
    if (!screen)
        return;
    screen->setUrl(QUrl(url));
    present(new QXNavigationController(screen));
}

void QXCommon::presentNewsDetailViewControllerWithData(const QVariantMap &item)
{
    ViewController *screen = nullptr;
    // Only a web link opens as a web page; an item with another "url" opens by its type.
    if (WebAddress::isWebAddress(itemText(item, "url"))) {
        auto *web = qobject_cast<QXWebViewController *>(
            Storyboard::instantiate(QStringLiteral("Common"), QStringLiteral("webViewController")));
        if (!web)
            return;
        web->setUrl(QUrl(itemText(item, "url")));
        web->setTitle(itemText(item, "title"));
        // A guarded pointer again: the share action is skipped once the web screen is destroyed.
        const QPointer<QXWebViewController> guard = web;
        web->navigationItem()->setRightBarButtonItem(
            new BarButtonItem(QStringLiteral("分享"), BarButtonItem::Bordered, [guard] {
                if (guard)
                    guard->onShareButtonPressed();
            }));
        screen = web;
    } else {
        // The routing table decides the screen; a pushed item binds it with the whole payload.
        const NewsRouter::Route route = NewsRouter::route(item, NewsRouter::Variant::PushPayload);
        // A push payload is never rejected for a missing id and never reloads in place, so the
        // route names a screen; only an unregistered screen stops here.
        screen = NewsRouter::instantiate(route);
        if (!screen)
            return;
        // The album closes itself with its own back button.
        if (route.identifier != QLatin1String("CosDetailViewController"))
            addCloseButton(screen);
        screen->bindData(route.data);
        screen->setHidesBottomBarWhenPushed(true);
    }
    present(new QXNavigationController(screen));
}

void QXCommon::presentLoginViewController()
{
    presentLoginViewControllerWithData({});
}

namespace {
void presentNavigation(const QString &identifier, const QVariantMap &data)
{
    ViewController *screen = screenNamed(QStringLiteral("Main"), identifier);
    if (!screen)
        return;
    auto *navigation = qobject_cast<NavigationController *>(screen);
    // Data goes to the navigation's top screen only when there is some, so the plain login and
    // register entries bind nothing.
    if (!data.isEmpty() && navigation && navigation->topViewController())
        navigation->topViewController()->bindData(data);
    present(screen);
}
} // namespace

void QXCommon::presentLoginViewControllerWithData(const QVariantMap &data)
{
    presentNavigation(QStringLiteral("loginNav"), data);
}

void QXCommon::presentRegisterViewController()
{
    presentRegisterViewControllerWithData({});
}

void QXCommon::presentRegisterViewControllerWithData(const QVariantMap &data)
{
    presentNavigation(QStringLiteral("registerNav"), data);
}

void QXCommon::presentViewController(ViewController *screen)
{
    if (!screen)
        return;
    addCloseButton(screen);
    present(new QXNavigationController(screen));
}

// --- Push alias --------------------------------------------------------------------------------

void QXCommon::addAlias()
{
    // The alias is the uid current at the call; removeAlias() reads the uid the same way, so it
    // must run before the uid changes to remove this alias.
    Services::push()->setAlias(QXUser::sharedInstance()->uid(), QStringLiteral("uid"));
}

void QXCommon::removeAlias()
{
    Services::push()->removeAlias(QXUser::sharedInstance()->uid(), QStringLiteral("uid"));
}

// --- Welcome guide and rating prompt -----------------------------------------------------------

void QXCommon::showWelcomeViewToView(QWidget *view)
{
    if (!view)
        return;
    // The guide is a child of the view, covers the full screen size from its top-left corner, and
    // is raised above its siblings.
    auto *guide = new WelcomeView(QRect(QPoint(0, 0), Window::screenSize()), view);
    guide->show();
    guide->raise();
}

QString QXCommon::bundleVersion()
{
    const QString version = bundleVersionOverride();
    // After setBundleVersion("2.0") the rating check compares against "2.0"; clearing the override
    // restores the application version.
    return version.isEmpty() ? QCoreApplication::applicationVersion() : version;
}

void QXCommon::setBundleVersion(const QString &version)
{
    bundleVersionOverride() = version;
}

void QXCommon::showAddCommentToAppStoreAvertView()
{
    // The prompt is skipped only when a version is stored and equals the current one, so after an
    // update it is asked again.
    if (defaults().stringForKey(kLastVersionKey) == bundleVersion() && defaults().contains(kLastVersionKey))
        return;
    // The check runs now, but the alert shows only after kRatingPromptDelayMs, so a version stored
    // in the meantime does not stop it.
    Scheduler::after(kRatingPromptDelayMs, [] {
        AlertView *alert = Alert::initWithTitle(QStringLiteral("万水千山总是情，五星好评行不行？"), QString(),
                                                [](int index) {
                                                    // Index 0 is the store link, 1 the refusal and 2 the
                                                    // "later" button.
                                                    if (index != 0 && index != 1)
                                                        return; // "下次我请": asked again at the next launch
                                                    // A rating and a refusal both record this version,
                                                    // so the prompt stays away until the version
                                                    // changes.
                                                    defaults().setValue(kLastVersionKey, bundleVersion());
                                                    defaults().synchronize();
                                                    if (index == 0)
                                                        LinkOpener::open(QUrl(Settings::storeUrl()));
                                                },
                                                QStringLiteral("大方犒赏"),
                                                {QStringLiteral("残忍拒绝"), QStringLiteral("下次我请")});
        // The cancel position holds the store link: Esc answers "下次我请", which merely closes.
        alert->setDismissButtonIndex(2);
        alert->show();
    });
}

// --- Tab badges and HUDs -----------------------------------------------------------------------

void QXCommon::setTabbarItemBadgeValue(const QString &value, int index)
{
    Window *window = Window::current();
    auto *tabs = qobject_cast<TabBarController *>(window ? window->rootViewController() : nullptr);
    // An index outside the tabs, or a root that is not a tab bar controller, changes nothing.
    if (!tabs || index < 0 || index >= tabs->viewControllers().size())
        return;
    tabs->viewControllers().at(index)->tabBarItem()->setBadgeValue(value);
}

void QXCommon::resetTabbarItemBadgeValue()
{
    Window *window = Window::current();
    auto *tabs = qobject_cast<QXTabBarViewController *>(window ? window->rootViewController() : nullptr);
    // Only the third tab is cleared, and only under the app's own tab bar controller with at least
    // three tabs.
    if (!tabs || tabs->viewControllers().size() < 3)
        return;
    tabs->viewControllers().at(2)->tabBarItem()->setBadgeValue(QString());
}

ProgressHUD *QXCommon::showHUDAddedTo(QWidget *view, const QString &text, bool animated, double duration)
{
    if (!view)
        return nullptr;
    // The HUD is added even for an empty text and keeps its default mode; only a text switches it
    // to text mode.
    ProgressHUD *hud = ProgressHUD::showHUDAddedTo(view, animated);
    if (!text.isEmpty()) {
        hud->setMode(ProgressHUD::Text);
        hud->setText(text);
    }
    // Seconds become milliseconds, so 1.5 hides after 1500 ms; 0 or less leaves the HUD up for the
    // caller to hide.
    if (duration > 0)
        hud->hide(animated, static_cast<qint64>(duration * 1000));
    return hud;
}

void QXCommon::hideHUDInView(QWidget *view)
{
    // A null view is ignored, so callers may hide without checking.
    if (view)
        ProgressHUD::hideHUDForView(view, true);
}
