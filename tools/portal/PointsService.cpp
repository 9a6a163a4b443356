/*
 * Routes "/data.ashx" by its "class" value to the balance, daily rewards, shop, task and order
 * lists, wall settings and exchange. Points, reward days and orders are per-uid hashes kept in
 * memory; the shop, tasks and sample orders are built once in the constructor. An exchange carries
 * its fields inside an AES-256-CBC "sign" decrypted with m_exchangeKey. A successful exchange
 * lowers the balance and prepends an order. Replies use one envelope, with code 1 for success and
 * 0 for a refusal.
 */
#include "PointsService.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTimeZone>

#include <openssl/evp.h>

#include <memory>

namespace {

Portal::Reply envelope(int code, const QString &message, const QJsonValue &data = QJsonObject())
{
    return Portal::Reply::json(QJsonObject{{"code", code}, {"msg", message}, {"data", data}});
}

QDateTime now()
{
    // A fixed UTC+8 offset, so the daily reward limit rolls over at midnight in that offset,
    // whatever the host's own zone is.
    return QDateTime::currentDateTime().toTimeZone(QTimeZone(8 * 3600));
}

QDate today()
{
    return now().date();
}

// Returns at most PageSize records starting at start. A negative start counts as 0, and a start
// past the end gives an empty list.
QJsonObject listData(const QJsonArray &records, qsizetype start)
{
    QJsonArray page;
    for (qsizetype i = std::max<qsizetype>(0, start);
         i < records.size() && page.size() < PointsService::PageSize; ++i)
        page.append(records.at(i));
    return QJsonObject{{"list", page}};
}

// A deleter for unique_ptr, so the cipher context is freed on every return path of
// decryptExchangeSign.
struct ContextFree
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

} // namespace

PointsService::PointsService()
{
    // The first page is listed from the most expensive item down: the QB page shows it in reverse, so
    // its grid starts with the cheapest amounts and the affordable ones form the start of the grid.
    // Each QB amount keeps its ID (5 QB is 1, 100 QB is 5).
    const QStringList qb{"100", "50", "30", "10", "5"};
    int id = 1;
    for (int i = 0; i < qb.size(); ++i) {
        const QString &amount = qb.at(i);
        // The ID runs down as the amount falls: "100" gets 5 and "5" gets 1. The price is 100
        // points per unit, so "10" costs 1000.
        m_shop.append(QJsonObject{{"ID", int(qb.size()) - i},
                                  {"Name", amount},
                                  {"Point", amount.toInt() * 100},
                                  {"Content", QString("%1QB,兑换后24小时内到账").arg(amount)}});
    }
    // Goods and cards are numbered after the five fixed IDs, so the goods take 6 to 12 and cost
    // 150, 140, ..., 90.
    id += int(qb.size());
    const QStringList goods{"英雄联盟点券100", "皮肤兑换券", "限定头像框", "游戏周边鼠标垫",
                            "战队签名海报",    "英雄体验卡", "经验加成卡"};
    for (int i = 0; i < goods.size(); ++i) {
        m_shop.append(
            QJsonObject{{"ID", id++},
                        {"Name", goods.at(i)},
                        {"Point", 150 - 10 * i},
                        {"Content", QString("请填写游戏大区、账号和密码,兑换%1").arg(goods.at(i))}});
    }
    // Card-code items: an order of one completes at once and carries its card number and password.
    const QStringList cards{"英雄联盟点卡10元", "英雄联盟点卡30元", "英雄联盟点卡50元", "Q币卡密5元",
                            "Q币卡密10元",      "视频会员周卡",     "音乐会员月卡",     "游戏加速器周卡",
                            "网吧上网卡",       "充值卡30元",       "充值卡50元"};
    // Card IDs continue from 13 and are recorded in m_cardItems, which exchange() uses to complete
    // such orders at once. Prices cycle 100 to 500 in steps of 100 and repeat from the sixth card.
    for (int i = 0; i < cards.size(); ++i) {
        m_cardItems.insert(id);
        m_shop.append(QJsonObject{{"ID", id++},
                                  {"Name", cards.at(i)},
                                  {"Point", 100 + 100 * (i % 5)},
                                  {"Content", QString("卡密兑换,兑换成功后在购买结果中查看卡号和密码。\n"
                                                      "%1,每个账号每天限兑一次。")
                                                  .arg(cards.at(i))}});
    }
    // 13 tasks worth 20 to 32 points. The day field is 13 - i % 12, zero-padded to two digits, so
    // the last task wraps back to 13.
    for (int i = 0; i < 13; ++i) {
        m_tasks.append(
            QJsonObject{{"AD_Name", QString("试玩任务%1").arg(i + 1)},
                        {"CreateTime", QString("2026-12-%1 10:00:00").arg(13 - i % 12, 2, 10, QChar('0'))},
                        {"Integral", 20 + i}});
    }
    // The sample orders give OrderID both as text and as a number and use four different State
    // values. ordersOf appends them after every user's own orders.
    m_sampleOrders = {
        QJsonObject{{"AD_Name", "10QB"},
                    {"CreateTime", "2026-12-10 09:30:00"},
                    {"OrderID", "80001"},
                    {"State", 2},
                    {"Text", "1234567890123456,654321"},
                    {"Icon", ""}},
        QJsonObject{{"AD_Name", "皮肤兑换券"},
                    {"CreateTime", "2026-12-09 20:15:00"},
                    {"OrderID", 80002},
                    {"State", 1},
                    {"Text", ""},
                    {"Icon", ""}},
        QJsonObject{{"AD_Name", "限定头像框"},
                    {"CreateTime", "2026-12-08 18:00:00"},
                    {"OrderID", "80003"},
                    {"State", -1},
                    {"Text", "账号信息有误"},
                    {"Icon", ""}},
        QJsonObject{{"AD_Name", "英雄体验卡"},
                    {"CreateTime", "2026-12-07 12:00:00"},
                    {"OrderID", "80004"},
                    {"State", 7},
                    {"Text", ""},
                    {"Icon", ""}},
    };
}

// An unknown class, or "jifen" with any other type, gets a code 0 envelope rather than a 404.
Portal::Reply PointsService::handle(const Portal::Request &request)
{
    if (request.path != "/data.ashx")
        return Portal::Reply::refusal(404, "未知请求");
    const QString kind = request.queryValue("class");
    const QString type = request.queryValue("type");
    if (kind == "point")
        return balance(request);
    if (kind == "jifen" && type == "qiandao")
        return reward(request, m_checkIns, CheckInReward, "签到成功", "今天已经签到过了");
    if (kind == "jifen" && type == "fenxiang")
        return reward(request, m_shares, ShareReward, "分享成功", "今天已经领取过分享奖励了");
    if (kind == "shop")
        return shop(request);
    if (kind == "task")
        return history(request, m_tasks);
    if (kind == "order")
        return history(request, ordersOf(request.queryValue("userid")));
    if (kind == "initialize")
        return initialize(request);
    if (kind == "add")
        return exchange(request);
    return envelope(0, "未知请求");
}

Portal::Reply PointsService::balance(const Portal::Request &request) const
{
    // Both "userid" and "channel" must be present, but only the uid must be non-empty. The balance
    // is given at the top level as "point", not inside "data".
    if (!request.hasQuery("userid") || !request.hasQuery("channel"))
        return envelope(0, "参数错误");
    const QString uid = request.queryValue("userid");
    if (uid.isEmpty())
        return envelope(0, "用户未登录");
    return Portal::Reply::json(
        QJsonObject{{"code", 1}, {"msg", "获取成功"}, {"data", QJsonObject()}, {"point", points(uid)}});
}

// One reward per uid per day for each hash given. A uid never rewarded gets an invalid QDate from
// value(), which never equals today, so its first call succeeds.
Portal::Reply PointsService::reward(const Portal::Request &request, QHash<QString, QDate> &lastRewarded,
                                    int points, const QString &done, const QString &already)
{
    const QString uid = request.queryValue("userid");
    if (uid.isEmpty())
        return envelope(0, "用户未登录");
    if (lastRewarded.value(uid) == today())
        return envelope(0, already);
    lastRewarded.insert(uid, today());
    // this-> is needed because the parameter named points hides the member function.
    m_points.insert(uid, this->points(uid) + points);
    return envelope(1, done, QJsonObject{{"point", points}});
}

Portal::Reply PointsService::shop(const Portal::Request &request) const
{
    if (!request.hasQuery("channel"))
        return envelope(0, "参数错误");
    // The shop pages by record offset ("start"), not by page index; a missing or non-numeric start
    // reads as 0.
    return envelope(1, "获取成功", listData(m_shop, request.queryValue("start").toInt()));
}

Portal::Reply PointsService::history(const Portal::Request &request, const QJsonArray &records) const
{
    if (!request.hasQuery("pageindex") || !request.hasQuery("channel"))
        return envelope(0, "参数错误");
    if (request.queryValue("userid").isEmpty())
        return envelope(0, "用户未登录");
    // pageindex is 0-based: pageindex 1 starts at record PageSize. The task list is the same for
    // every user; only a non-empty userid is required.
    return envelope(1, "获取成功",
                    listData(records, qsizetype(request.queryValue("pageindex").toInt()) * PageSize));
}

Portal::Reply PointsService::initialize(const Portal::Request &request) const
{
    if (!request.hasQuery("channel"))
        return envelope(0, "参数错误");
    const QString uid = request.queryValue("userid");
    if (uid.isEmpty())
        return envelope(0, "用户未登录");
    QJsonObject data{{"money", "积分"}, {"scale", WallScale}, {"channels", "万普,磨盘"}, {"ip", "127.0.0.1"}};
    // Particular uids, defined in the header, drop the scale, replace the channel list with one
    // outside the defaults, empty it, or refuse the walls. The else chain makes these cases
    // exclusive.
    if (uid == NoScaleUid)
        data.remove("scale");
    else if (uid == UnknownChannelUid)
        data.insert("channels", "点乐");
    else if (uid == NoChannelsUid)
        data.insert("channels", "");
    else if (uid == RefusedWallsUid)
        return envelope(0, "积分墙未开放");
    return envelope(1, "获取成功", data);
}

QJsonArray PointsService::ordersOf(const QString &uid) const
{
    // The user's own orders come first, newest first because exchange() prepends, followed by the
    // sample orders.
    QJsonArray orders = m_orders.value(uid);
    for (const QJsonValue &order : m_sampleOrders)
        orders.append(order);
    return orders;
}

Portal::Reply PointsService::exchange(const Portal::Request &request)
{
    const QString sign = request.queryValue("sign");
    if (sign.isEmpty())
        return envelope(0, "参数错误");
    const std::optional<QString> plain = decryptExchangeSign(sign, m_exchangeKey);
    if (!plain)
        return envelope(0, "签名无效");
    // Exactly the six fields, in their order.
    const QStringList names{"server", "account", "password", "id", "userid", "channel"};
    // Because the text is split on '&', a value holding '&' changes the count and is refused. A
    // value may hold '=', since only the first one splits: "password=p=q" gives "p=q".
    const QStringList pairs = plain->split('&');
    if (pairs.size() != names.size())
        return envelope(0, "签名无效");
    QHash<QString, QString> fields;
    for (int i = 0; i < pairs.size(); ++i) {
        const qsizetype equals = pairs.at(i).indexOf('=');
        if (equals < 0 || pairs.at(i).left(equals) != names.at(i))
            return envelope(0, "签名无效");
        fields.insert(names.at(i), pairs.at(i).mid(equals + 1));
    }
    const QString uid = fields.value("userid");
    if (uid.isEmpty())
        return envelope(0, "用户未登录");
    if (fields.value("channel") != "英雄联盟")
        return envelope(0, "渠道错误");
    // A non-numeric id leaves ok false, so nothing matches and the item is reported as missing.
    // IDs are unique by construction, so at most one item matches.
    bool ok = false;
    const int id = fields.value("id").toInt(&ok);
    QJsonObject item;
    for (const QJsonValue &candidate : m_shop) {
        if (ok && candidate.toObject().value("ID").toInt() == id)
            item = candidate.toObject();
    }
    if (item.isEmpty())
        return envelope(0, "商品不存在");
    const int price = item.value("Point").toInt();
    // The balance is checked before any change, so a refused exchange leaves the points untouched.
    if (points(uid) < price)
        return envelope(0, "积分不足");
    m_points.insert(uid, points(uid) - price);
    QJsonArray orders = m_orders.value(uid);
    // A card order completes at once (State 2) and gets the card number 8800000000000000 + orderId
    // plus a six-digit code orderId % 1000000. Order 42 gives "8800000000000042,000042"; other
    // items stay at State 1 with empty text.
    const int orderId = m_nextOrder++;
    const bool card = m_cardItems.contains(id);
    orders.prepend(QJsonObject{
        {"AD_Name", item.value("Name")},
        {"CreateTime", now().toString("yyyy-MM-dd HH:mm:ss")},
        {"OrderID", QString::number(orderId)},
        {"State", card ? 2 : 1},
        {"Text",
         card ? QString("%1,%2").arg(8800000000000000LL + orderId).arg(orderId % 1000000, 6, 10, QChar('0'))
              : QString()},
        {"Icon", ""}});
    // value() returned a copy, so the changed list must be stored back.
    m_orders.insert(uid, orders);
    return envelope(1, "兑换成功,请等待处理");
}

std::optional<QString> PointsService::decryptExchangeSign(const QString &sign, const QByteArray &key)
{
    // AES-256 needs exactly a 32-byte key. The sign must be strict Base64 (any bad character
    // aborts) and decode to a non-empty whole number of 16-byte blocks.
    if (key.size() != 32)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        sign.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray &cipher = decoded.decoded;
    if (!decoded || cipher.isEmpty() || cipher.size() % 16 != 0)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> context(EVP_CIPHER_CTX_new());
    // The IV is 16 zero bytes, so the sender must encrypt with the same IV for the first block to
    // decrypt.
    const unsigned char iv[16] = {};
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr,
                                       reinterpret_cast<const unsigned char *>(key.constData()), iv) != 1)
        return std::nullopt;
    // EVP may write up to one block more than its input across Update and Final, hence the extra
    // 16 bytes.
    QByteArray plain(cipher.size() + 16, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    // With EVP's default padding on, Final checks the PKCS#7 padding, so bad padding, such as most
    // results of a wrong key, returns nullopt.
    if (EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char *>(plain.data()), &written,
                          reinterpret_cast<const unsigned char *>(cipher.constData()),
                          int(cipher.size())) != 1 ||
        EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char *>(plain.data()) + written,
                            &last) != 1)
        return std::nullopt;
    // Only the bytes actually written are kept, and they are decoded as UTF-8.
    plain.truncate(written + last);
    return QString::fromUtf8(plain);
}
