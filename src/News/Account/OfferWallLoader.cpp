/*
 * Loads the offer-wall task lists for the signed-in reader in two stages. pullToRefresh asks the
 * points service for a set-up, takeSetUp applies it to the ad manager and derives the user tag,
 * and loadAdData then requests each wall that the set-up's channels enable. Answers are scoped to
 * the same user and to the newest set-up or the current list generation, and reset advances both
 * generations and clears the lists. listsChanged asks the screen to redraw when a list arrives or
 * is cleared; setUpFinished is emitted when no one is signed in and when the set-up succeeds or
 * fails.
 */
#include "OfferWallLoader.h"

#include "Account/AdManager.h"
#include "Account/DeviceModel.h"
#include "Common/APIClient.h"
#include "Common/Log.h"
#include "Common/PointsClient.h"
#include "Common/QXUser.h"

#include "Foundation/Settings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

namespace {
// The error's kind and status only: a wall request's URL holds the device identifiers and the user tag.
QString describe(const HTTPError &error)
{
    return QStringLiteral("error %1, status %2").arg(int(error.code)).arg(error.httpStatus);
}
} // namespace

OfferWallLoader::OfferWallLoader(QObject *parent) : QObject(parent) {}

void OfferWallLoader::reset()
{
    // Answers of the set-ups and wall lists asked before are no longer waited for.
    m_setUps.advance();
    m_lists.advance();
    // With no tag, loadWall sends nothing until a new set-up arrives.
    m_userTag.clear();
    m_uid.clear();
    m_wapsList.clear();
    m_mopanList.clear();
    emit listsChanged();
}

void OfferWallLoader::pullToRefresh()
{
    QXUser *user = QXUser::sharedInstance();
    const QString uid = user->uid();
    // A signed-out reader or an empty uid ends the refresh at once, with no request.
    if (!user->getIsLoged() || uid.isEmpty()) {
        emit setUpFinished();
        return;
    }
    QPointer<OfferWallLoader> self(this);
    // Only the newest set-up of the reader signed in now ends the load and sets the walls up: a
    // former reader's, or an earlier one, would stop the header while the newest still runs, or load
    // that reader's walls.
    PointsClient::initialize(
        uid,
        [self, uid](HTTPTask *, const QJsonValue &answer) {
            // Emitted before takeSetUp, so the refresh stops even when the manager rejects the
            // set-up.
            emit self->setUpFinished();
            self->takeSetUp(answer, uid);
        },
        [self](HTTPTask *, const HTTPError &error) {
            emit self->setUpFinished();
            DebugLog::line(lcCommon(), QStringLiteral("加载失败,请下拉重试 (%1)").arg(describe(error)));
        },
        AnswerScope(this).sameUser().newest(m_setUps));
}

void OfferWallLoader::takeSetUp(const QJsonValue &answer, const QString &uid)
{
    AdManager *manager = AdManager::sharedInstance();
    // A rejected set-up leaves the previous uid, tag and lists as they were.
    if (!manager->applySetUp(answer))
        return;
    m_uid = uid;
    // The tag depends on pointScale, so it is derived only after applySetUp has updated the
    // manager.
    m_userTag = AdManager::userTag(uid, manager->pointScale);
    loadAdData();
}

void OfferWallLoader::loadAdData()
{
    // Each wall is asked for only when its channel is listed; the requests run independently and
    // may answer in any order.
    const QStringList &channels = AdManager::sharedInstance()->channels;
    if (channels.contains(AdManager::wapsChannel()))
        loadWAPSData();
    if (channels.contains(AdManager::youMiChannel()))
        loadYouMiData();
    if (channels.contains(AdManager::moPanChannel()))
        loadMoPanData();
}

QVariantMap OfferWallLoader::wapsParameters(const QString &userTag)
{
    const DeviceModel *device = DeviceModel::sharedInstance();
    QVariantMap parameters{
        {QStringLiteral("app_id"), Settings::wapsAppId()},
        {QStringLiteral("device_type"), device->type},
        {QStringLiteral("os_version"), device->osVersion},
        {QStringLiteral("net"),
         DeviceModel::netConnectionType() == 0 ? QStringLiteral("wifi") : QStringLiteral("3G")},
        {QStringLiteral("mac"), DeviceModel::macAddress()},
        {QStringLiteral("device_name"), device->model},
        {QStringLiteral("idfa"), device->IDFA},
        {QStringLiteral("openudid"), device->openDeviceID},
        {QStringLiteral("uid"), userTag},
        {QStringLiteral("client_ip"), AdManager::sharedInstance()->ipAddress},
        {QStringLiteral("f"), 1},
        {QStringLiteral("isSearch"), 0},
    };
    // The signature covers every parameter above, so it is inserted last; a parameter added after
    // this line would not be signed.
    parameters.insert(QStringLiteral("key"), AdManager::wapsSignature(parameters));
    return parameters;
}

QVariantMap OfferWallLoader::mopanParameters(const QString &userTag)
{
    const DeviceModel *device = DeviceModel::sharedInstance();
    return {
        {QStringLiteral("Device"), device->type},
        {QStringLiteral("Mac"), DeviceModel::macAddress()},
        {QStringLiteral("Os"), device->osVersion},
        {QStringLiteral("Bundleid"), Settings::bundleId()},
        {QStringLiteral("Productid"), Settings::mopanProduct()},
        {QStringLiteral("Openudid"), device->openDeviceID},
        {QStringLiteral("Idfv"), device->IDFV},
        {QStringLiteral("Idfa"), device->IDFA},
        {QStringLiteral("Param0"), userTag},
    };
}

// Keeps only the object elements; a non-array value or an array of non-objects gives an empty
// list.
QVariantList OfferWallLoader::dictionaries(const QJsonValue &array)
{
    QVariantList items;
    for (const QJsonValue &item : array.toArray()) {
        if (item.isObject())
            items.append(item.toObject().toVariantMap());
    }
    return items;
}

void OfferWallLoader::loadWAPSData()
{
    loadWall(Settings::host(Settings::Host::Waps) + QStringLiteral("/ios/app/api"), wapsParameters(m_userTag),
             &OfferWallLoader::takeWAPS, QStringLiteral("error: %1"));
}

void OfferWallLoader::loadWall(const QString &url, const QVariantMap &parameters,
                               void (OfferWallLoader::*take)(const QJsonValue &), const QString &failureLine)
{
    // The walls know the user only by the tag of a set-up.
    if (m_userTag.isEmpty())
        return;
    QPointer<OfferWallLoader> self(this);
    // A list for a former reader (or one asked before a reset) is neither shown nor kept.
    APIClient::sharedClient()->GET(
        url, parameters, [self, take](HTTPTask *, const QJsonValue &answer) { (self.data()->*take)(answer); },
        [failureLine](HTTPTask *, const HTTPError &error) {
            DebugLog::line(lcCommon(), failureLine.arg(describe(error)));
        },
        APIClient::NoOption, {}, AnswerScope(this).sameUser().current(m_lists));
}

void OfferWallLoader::takeWAPS(const QJsonValue &answer)
{
    // The WAPS answer is the array itself, so any other answer clears this list.
    m_wapsList = dictionaries(answer);
    emit listsChanged();
}

void OfferWallLoader::loadMoPanData()
{
    loadWall(Settings::host(Settings::Host::Mopan) + QStringLiteral("/sec/getAd.jsp"),
             mopanParameters(m_userTag), &OfferWallLoader::takeMoPan,
             QStringLiteral("磨盘请求广告失败 (%1)"));
}

void OfferWallLoader::takeMoPan(const QJsonValue &answer)
{
    const QJsonValue ads = answer.toObject().value(QStringLiteral("iosWallAd"));
    // An answer without an "iosWallAd" array keeps the previous MoPan list and emits nothing.
    if (!ads.isArray())
        return;
    m_mopanList = dictionaries(ads);
    emit listsChanged();
}
