#pragma once

#include "Network/HTTPSessionManager.h"

#include <QJsonValue>
#include <QObject>
#include <QString>

#include <functional>

// The album likes service of the comment host ("/comment2/api/vote_new.ashx"). Likes are kept by the
// album's title, percent-encoded as UTF-8 for a query value, not by its id: albums with one title share
// one count.
class AlbumLikesClient
{
public:
    AlbumLikesClient() = delete;

    // Absolute addresses of the read and the add request for a title.
    static QString readUrl(const QString &title);
    static QString addUrl(const QString &title);

    // Reads the likes of the title and hands the whole answer to `answered`. A failure with nothing
    // stored asks again 5 s later until an answer comes; a sender has at most one read or pending
    // retry (a new read replaces it), and none once the sender is gone.
    static void fetchLikes(QObject *sender, const QString &title,
                           std::function<void(const QJsonValue &)> answered);
    static bool hasPendingRetry(QObject *sender);

    // Adds one like. The answer is a one-time result: it is never stored, and a failure is never
    // answered from an older stored answer.
    static HTTPTask *addLike(const QString &title, HTTPSessionManager::Success success,
                             HTTPSessionManager::Failure failure);
    // Whether an add answer says the like was counted: an object whose "result" is the text "true".
    static bool isAccepted(const QJsonValue &answer);
};
