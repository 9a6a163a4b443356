/*
 * Builds each request of the points service as a GET through the shared APIClient, to the points
 * host plus a "/data.ashx" path. Each request chooses whether its answer may be stored or served
 * offline, and which answer shapes qualify. Answers are read back through small static parsers:
 * code(), balanceOf(), rewardOf() and listPage(), the last doubling as the shape test for the shop
 * list and both histories. An exchange needs exchangeSign() first, and its Base64 text is then
 * passed to exchange(). forgetHistories() rebuilds the same requests the histories send so their
 * stored copies can be erased.
 */
#include "PointsClient.h"

#include "APICache.h"
#include "NSData+AES256.h"

#include "Foundation/Json.h"
#include "Foundation/Settings.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

// Compared with the key's UTF-8 length, so 32 ASCII characters pass while 32 characters that
// include any non-ASCII one do not.
constexpr qsizetype kExchangeKeyBytes = 32;

const char *const kTaskHistory = "/data.ashx?class=task";
// How many pages of each history an older version may have stored without marking them private.
constexpr qint64 kUnmarkedPages = 32;
const char *const kOrderHistory = "/data.ashx?class=order";

QString url(const char *pathAndQuery)
{
    // The host is read from Settings on each call, so a changed points host applies to the next
    // request.
    return Settings::host(Settings::Host::Points) + QLatin1String(pathAndQuery);
}

// Both histories send the same three parameters; forgetHistories() relies on this to rebuild the
// exact requests whose stored answers it erases.
QVariantMap historyParameters(qint64 pageIndex, const QString &uid)
{
    return {{QStringLiteral("pageindex"), pageIndex},
            {QStringLiteral("userid"), uid},
            {QStringLiteral("channel"), PointsClient::channel()}};
}

// A number, or a text that is a whole decimal integer; anything else (null, a word, a missing key) is none.
std::optional<qint64> strictInteger(const QJsonValue &value)
{
    if (value.isDouble()) {
        // Numbers from ±9e18 on would not fit in qint64 and are refused; a fraction is cut toward
        // zero, so 12.7 reads as 12 and -3.9 as -3.
        const double number = value.toDouble();
        if (!std::isfinite(number) || std::fabs(number) >= 9.0e18)
            return std::nullopt;
        return qint64(number);
    }
    if (value.isString()) {
        bool ok = false;
        // Surrounding spaces are ignored, so " 40 " reads as 40, while "40.5" or "4O" fail.
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

bool isListPage(const QJsonValue &answer)
{
    // Used as the shape test for stored answers: a page with an empty list passes, an answer
    // without "data"."list" does not.
    return PointsClient::listPage(answer).has_value();
}

} // namespace

QString PointsClient::channel()
{
    return QStringLiteral("英雄联盟");
}

HTTPTask *PointsClient::balance(const QString &uid, Success success, Failure failure, Balance source,
                                const AnswerScope &scope)
{
    // A refused or numberless balance would stand in for the last good one offline.
    const auto isBalance = [](const QJsonValue &answer) { return code(answer) == 1 && balanceOf(answer); };
    // balanceOf() is tested for presence, so a balance of 0 still counts; FromService maps to
    // NoOfflineFallback alone.
    return APIClient::sharedClient()->GET(
        url("/data.ashx?class=point"),
        {{QStringLiteral("userid"), uid}, {QStringLiteral("channel"), channel()}}, std::move(success),
        std::move(failure),
        source == Balance::FromService ? APIClient::NoOfflineFallback : APIClient::NoOption, isBalance,
        scope);
}

HTTPTask *PointsClient::checkInReward(const QString &uid, Success success, Failure failure)
{
    return APIClient::sharedClient()->GET(
        url("/data.ashx?class=jifen&type=qiandao"), {{QStringLiteral("userid"), uid}}, std::move(success),
        std::move(failure), APIClient::NoOfflineFallback | APIClient::NotStored);
}

HTTPTask *PointsClient::shareReward(const QString &uid, Success success, Failure failure)
{
    return APIClient::sharedClient()->GET(
        url("/data.ashx?class=jifen&type=fenxiang"), {{QStringLiteral("userid"), uid}}, std::move(success),
        std::move(failure), APIClient::NoOfflineFallback | APIClient::NotStored);
}

HTTPTask *PointsClient::shopList(std::optional<qint64> start, Success success, Failure failure,
                                 const AnswerScope &scope)
{
    QVariantMap parameters{{QStringLiteral("channel"), channel()}};
    // An absent start leaves the parameter out entirely rather than sending 0.
    if (start)
        parameters.insert(QStringLiteral("start"), *start);
    return APIClient::sharedClient()->GET(url("/data.ashx?class=shop"), parameters, std::move(success),
                                          std::move(failure), APIClient::NoOption, isListPage, scope);
}

HTTPTask *PointsClient::taskHistory(qint64 pageIndex, const QString &uid, Success success, Failure failure,
                                    const AnswerScope &scope)
{
    return APIClient::sharedClient()->GET(url(kTaskHistory), historyParameters(pageIndex, uid),
                                          std::move(success), std::move(failure), APIClient::NotInDiskCache,
                                          isListPage, scope);
}

HTTPTask *PointsClient::orderHistory(qint64 pageIndex, const QString &uid, Success success, Failure failure,
                                     const AnswerScope &scope)
{
    return APIClient::sharedClient()->GET(url(kOrderHistory), historyParameters(pageIndex, uid),
                                          std::move(success), std::move(failure), APIClient::NotInDiskCache,
                                          isListPage, scope);
}

void PointsClient::forgetHistories(const QString &formerUid)
{
    // The history pages are stored as private answers, whichever pages were kept or evicted. An older
    // version kept no such mark: the first pages of the former reader's histories are named as well.
    QList<QNetworkRequest> unmarked;
    // With no former uid only the marked private answers are erased; with one, 2 histories × 32
    // pages = 64 extra requests, pages 0 to 31, are named for erasure too.
    if (!formerUid.isEmpty()) {
        APIClient *client = APIClient::sharedClient();
        for (const char *history : {kTaskHistory, kOrderHistory}) {
            for (qint64 page = 0; page < kUnmarkedPages; ++page)
                unmarked.append(client->requestForGET(url(history), historyParameters(page, formerUid)));
        }
    }
    // Runs even with an empty list, so marked pages are erased in every case.
    APICache::erasePrivate(unmarked);
}

HTTPTask *PointsClient::initialize(const QString &uid, Success success, Failure failure,
                                   const AnswerScope &scope)
{
    // The class goes in the parameters rather than the path, and no shape test is passed ({}).
    return APIClient::sharedClient()->GET(url("/data.ashx?"),
                                          {{QStringLiteral("class"), QStringLiteral("initialize")},
                                           {QStringLiteral("channel"), channel()},
                                           {QStringLiteral("userid"), uid}},
                                          std::move(success), std::move(failure),
                                          APIClient::NoOfflineFallback | APIClient::NotStored, {}, scope);
}

HTTPTask *PointsClient::exchange(const QString &sign, Success success, Failure failure,
                                 const AnswerScope &scope)
{
    return APIClient::sharedClient()->GET(url("/data.ashx?class=add"), {{QStringLiteral("sign"), sign}},
                                          std::move(success), std::move(failure),
                                          APIClient::NoOfflineFallback | APIClient::NotStored, {}, scope);
}

PointsClient::Sign PointsClient::exchangeSign(const QString &server, const QString &account,
                                              const QString &password, qint64 itemId, const QString &uid)
{
    return exchangeSign(server, account, password, itemId, uid, Settings::exchangeKey());
}

PointsClient::Sign PointsClient::exchangeSign(const QString &server, const QString &account,
                                              const QString &password, qint64 itemId, const QString &uid,
                                              const QString &key)
{
    // The values go into the text unescaped, as the service reads it: a separator inside one would
    // add or change fields of the order.
    for (const QString *field : {&server, &account, &password, &uid}) {
        // Checked before the key, so a bad field reports BadField even in a build without a key.
        if (field->contains(QLatin1Char('&')) || field->contains(QLatin1Char('=')))
            return {QString(), SignError::BadField};
    }
    if (key.toUtf8().size() != kExchangeKeyBytes)
        return {QString(), SignError::NoKey};
    // Field order is fixed: item 7 for uid "u1" with empty server, account and password gives
    // "server=&account=&password=&id=7&userid=u1&channel=" followed by the channel.
    const QString plain = QStringLiteral("server=%1&account=%2&password=%3&id=%4&userid=%5&channel=%6")
                              .arg(server, account, password, QString::number(itemId), uid, channel());
    // A failed encryption yields no value and becomes CipherFailed, with the sign text left empty.
    const std::optional<QByteArray> cipher = Cipher::AES256EncryptWithKey(plain.toUtf8(), key);
    if (!cipher)
        return {QString(), SignError::CipherFailed};
    // Base64 output is plain ASCII, so reading it as Latin-1 loses nothing.
    return {QString::fromLatin1(cipher->toBase64()), std::nullopt};
}

qint64 PointsClient::code(const QJsonValue &answer)
{
    return Json::integer(Json::object(answer).value(QStringLiteral("code")));
}

std::optional<qint64> PointsClient::balanceOf(const QJsonValue &answer)
{
    // strictInteger() turns a null, a word or a missing "point" into none rather than 0.
    return strictInteger(Json::object(answer).value(QStringLiteral("point")));
}

qint64 PointsClient::rewardOf(const QJsonValue &answer)
{
    const QJsonObject data = Json::object(Json::object(answer).value(QStringLiteral("data")));
    // A negative or missing point is clamped: -5 gives 0, 12 gives 12.
    return std::max<qint64>(0, Json::integer(data.value(QStringLiteral("point"))));
}

std::optional<PointsClient::Page> PointsClient::listPage(const QJsonValue &answer)
{
    // answer.toObject() of a non-object is empty, so a text or array answer stops at the next
    // check.
    const QJsonValue data = answer.toObject().value(QStringLiteral("data"));
    if (!data.isObject())
        return std::nullopt;
    const QJsonValue list = data.toObject().value(QStringLiteral("list"));
    if (!list.isArray())
        return std::nullopt;
    Page page;
    const QJsonArray records = list.toArray();
    // count is taken before filtering: a list [{…}, 3, {…}] yields 2 rows and a count of 3.
    page.count = records.size();
    for (const QJsonValue &record : records) {
        if (record.isObject())
            page.rows.append(record.toObject().toVariantMap());
    }
    return page;
}
