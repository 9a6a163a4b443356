#pragma once

#include "Portal.h"

#include <QDate>
#include <QHash>

#include <optional>

// The points service: one path, "/data.ashx", the kind of request in "class" (and "type").
// Every answer is the envelope {"code", "msg", "data"}; the balance adds "point" at the top level.
class PointsService
{
public:
    Portal::Reply handle(const Portal::Request &request);

    void setPoints(const QString &uid, int points) { m_points.insert(uid, points); }
    int points(const QString &uid) const { return m_points.value(uid, StartingBalance); }

    static constexpr int StartingBalance = 200;
    static constexpr int CheckInReward = 5;
    static constexpr int ShareReward = 10;

private:
    Portal::Reply balance(const Portal::Request &request) const;
    Portal::Reply reward(const Portal::Request &request, QHash<QString, QDate> &lastRewarded, int points,
                         const QString &done, const QString &already);
    Portal::Reply exchange(const Portal::Request &request);
    // The plain text of an exchange order's "sign" ("server=...&account=...&id=...&userid=...").
    // Decrypting needs the exchange key shared with the client; until the portal has it, no sign
    // is accepted.
    static std::optional<QString> decryptExchangeSign(const QString &sign);

    QHash<QString, int> m_points;
    QHash<QString, QDate> m_checkIns;
    QHash<QString, QDate> m_shares;
};
