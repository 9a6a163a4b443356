#pragma once

#include "Portal.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <optional>

// The points service: one path, "/data.ashx", the kind of request in "class" (and "type").
// Every answer is the envelope {"code", "msg", "data"}; the balance adds "point" at the top level.
// Lists ("data"."list") come 10 records a page: the shop by "start", the task and order histories
// by "pageindex". The shop holds 23 items: five QB amounts, seven game items and eleven card-code
// items, whose orders complete at once with "card number,password" in "Text".
class PointsService
{
public:
    PointsService();

    Portal::Reply handle(const Portal::Request &request);

    void setPoints(const QString &uid, int points) { m_points.insert(uid, points); }
    int points(const QString &uid) const { return m_points.value(uid, StartingBalance); }
    void setExchangeKey(const QByteArray &key) { m_exchangeKey = key; }

    static constexpr int StartingBalance = 200;
    static constexpr int CheckInReward = 5;
    static constexpr int ShareReward = 10;
    static constexpr int PageSize = 10;
    // The offer-wall set-up ("class=initialize"): both walls ("万普,磨盘"), 10 points a wall unit and
    // the address 127.0.0.1; these users get a variant: no "scale", an unknown wall only ("点乐"), an
    // empty "channels", or code 0.
    static constexpr double WallScale = 10;
    static constexpr const char *NoScaleUid = "20001";
    static constexpr const char *UnknownChannelUid = "20002";
    static constexpr const char *NoChannelsUid = "20003";
    static constexpr const char *RefusedWallsUid = "20004";

    // The plain text of an exchange order's "sign": Base64, then AES-256-CBC (zero IV, PKCS#7) under
    // the key. None when the sign does not decrypt.
    static std::optional<QString> decryptExchangeSign(const QString &sign, const QByteArray &key);

private:
    Portal::Reply balance(const Portal::Request &request) const;
    Portal::Reply reward(const Portal::Request &request, QHash<QString, QDate> &lastRewarded, int points,
                         const QString &done, const QString &already);
    Portal::Reply shop(const Portal::Request &request) const;
    Portal::Reply history(const Portal::Request &request, const QJsonArray &records) const;
    Portal::Reply initialize(const Portal::Request &request) const;
    Portal::Reply exchange(const Portal::Request &request);
    QJsonArray ordersOf(const QString &uid) const;

    QHash<QString, int> m_points;
    QHash<QString, QDate> m_checkIns;
    QHash<QString, QDate> m_shares;
    QJsonArray m_shop;
    QSet<int> m_cardItems;
    QJsonArray m_tasks;
    QJsonArray m_sampleOrders;
    QHash<QString, QJsonArray> m_orders;
    QByteArray m_exchangeKey;
    int m_nextOrder = 90001;
};
