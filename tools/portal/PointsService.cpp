#include "PointsService.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTimeZone>

namespace {

Portal::Reply envelope(int code, const QString &message, const QJsonObject &data = {})
{
    return Portal::Reply::json(QJsonObject{{"code", code}, {"msg", message}, {"data", data}});
}

QDate today()
{
    return QDateTime::currentDateTime().toTimeZone(QTimeZone(8 * 3600)).date();
}

} // namespace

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
    if (kind == "add")
        return exchange(request);
    return envelope(0, "未知请求");
}

Portal::Reply PointsService::balance(const Portal::Request &request) const
{
    if (!request.hasQuery("userid") || !request.hasQuery("channel"))
        return envelope(0, "参数错误");
    const QString uid = request.queryValue("userid");
    if (uid.isEmpty())
        return envelope(0, "用户未登录");
    return Portal::Reply::json(
        QJsonObject{{"code", 1}, {"msg", "获取成功"}, {"data", QJsonObject()}, {"point", points(uid)}});
}

Portal::Reply PointsService::reward(const Portal::Request &request, QHash<QString, QDate> &lastRewarded,
                                    int points, const QString &done, const QString &already)
{
    const QString uid = request.queryValue("userid");
    if (uid.isEmpty())
        return envelope(0, "用户未登录");
    if (lastRewarded.value(uid) == today())
        return envelope(0, already);
    lastRewarded.insert(uid, today());
    m_points.insert(uid, this->points(uid) + points);
    return envelope(1, done, QJsonObject{{"point", points}});
}

Portal::Reply PointsService::exchange(const Portal::Request &request)
{
    const QString sign = request.queryValue("sign");
    if (sign.isEmpty())
        return envelope(0, "参数错误");
    const std::optional<QString> plain = decryptExchangeSign(sign);
    if (!plain)
        return envelope(0, "签名无效");
    return envelope(0, "兑换暂未开放");
}

std::optional<QString> PointsService::decryptExchangeSign(const QString &)
{
    return std::nullopt;
}
