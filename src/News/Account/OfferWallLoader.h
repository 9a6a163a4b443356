#pragma once

#include "Common/AnswerScope.h"

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The offer-wall load of the earn-points screen, in two stages: the set-up request to the points
// service (which walls are on, the reward scale, the client's address; AdManager keeps them), then the
// list request of each enabled wall ("万普" WAPS, "磨盘" MoPan; "有米" and unknown names load
// nothing). Every wall request carries the user tag "<uid>,<scale>" of the user the set-up was sent
// for.
//
// The lists belong to one user: reset() (a change of the signed-in user) empties them and makes every
// answer of an earlier request land nowhere, and an answer that arrives after the session's user
// changed is dropped, so a former user's tasks are never listed for the next one. Items of a list that
// are not dictionaries are skipped. Failures change nothing and are logged by their kind and HTTP
// status only: the request URLs carry the device identifiers and the user tag.
class OfferWallLoader : public QObject
{
    Q_OBJECT
public:
    explicit OfferWallLoader(QObject *parent = nullptr);

    const QVariantList &wapsList() const { return m_wapsList; }
    const QVariantList &mopanList() const { return m_mopanList; }
    // The user tag of the last successful set-up; empty before one and after reset().
    QString userTag() const { return m_userTag; }
    // The user whose lists these are (the one the last set-up was sent for).
    QString uid() const { return m_uid; }

    // The set-up request for the session's user; without a signed-in user it only ends the load.
    void pullToRefresh();
    // Starts the list request of each wall the set-up enabled.
    void loadAdData();
    void loadWAPSData();
    void loadYouMiData() {}
    void loadMoPanData();

    // Empties the lists and the tag; answers of requests sent before are dropped.
    void reset();
    // Replaces the WAPS list with the dictionaries of the array (anything else in it is skipped).
    void takeWAPS(const QJsonValue &answer);

    // The WAPS list parameters (with their "key") and the MoPan list parameters for a user tag, from
    // the device profile, AdManager's address and the build settings.
    static QVariantMap wapsParameters(const QString &userTag);
    static QVariantMap mopanParameters(const QString &userTag);
    // The dictionaries of an array, in order; anything else in it is skipped.
    static QVariantList dictionaries(const QJsonValue &array);

signals:
    // The set-up request ended, however it ended (the screen's header stops).
    void setUpFinished();
    // A list changed.
    void listsChanged();

private:
    void takeSetUp(const QJsonValue &answer, const QString &uid);
    // A wall's list request with the user tag; a current answer goes to take, a failure to the log.
    void loadWall(const QString &url, const QVariantMap &parameters,
                  void (OfferWallLoader::*take)(const QJsonValue &), const QString &failureLine);
    void takeMoPan(const QJsonValue &answer);

    QVariantList m_wapsList;
    QVariantList m_mopanList;
    QString m_userTag;
    QString m_uid;
    // The set-ups asked for, and the wall lists of the current set-up (reset() moves both on).
    Generation m_setUps;
    Generation m_lists;
};
