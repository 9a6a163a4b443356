/*
 * Builds the comment host's vote addresses for a title and routes the two kinds of request. Reads
 * go through RetriedRequest under one fixed key, which is what gives a sender a single read or
 * pending retry. Adds go straight to the shared API client with offline fallback and storing
 * turned off. isAccepted reads an add's answer.
 */
#include "AlbumLikesClient.h"

#include "Common/APIClient.h"
#include "Common/RetriedRequest.h"

#include "Foundation/Settings.h"

#include <QJsonObject>
#include <QUrl>

namespace {

const QString kLikesRead = QStringLiteral("AlbumLikesClient.read");

QString likesUrl(const QString &type, const QString &title)
{
    // The title is percent-encoded so spaces, ampersands or non-Latin text cannot break the query;
    // the type is "get" for reads and "add" for adds.
    return Settings::host(Settings::Host::Comment) + QStringLiteral("/comment2/api/vote_new.ashx?type=") +
           type + QStringLiteral("&title=") + QString::fromLatin1(QUrl::toPercentEncoding(title));
}

} // namespace

QString AlbumLikesClient::readUrl(const QString &title)
{
    return likesUrl(QStringLiteral("get"), title);
}

QString AlbumLikesClient::addUrl(const QString &title)
{
    return likesUrl(QStringLiteral("add"), title);
}

void AlbumLikesClient::fetchLikes(QObject *sender, const QString &title,
                                  std::function<void(const QJsonValue &)> answered)
{
    RetriedRequest::start(sender, kLikesRead, readUrl(title), std::move(answered));
}

bool AlbumLikesClient::hasPendingRetry(QObject *sender)
{
    return RetriedRequest::hasPendingRetry(sender, kLikesRead);
}

HTTPTask *AlbumLikesClient::addLike(const QString &title, HTTPSessionManager::Success success,
                                    HTTPSessionManager::Failure failure)
{
    return APIClient::sharedClient()->GET(addUrl(title), {}, std::move(success), std::move(failure),
                                          APIClient::NoOfflineFallback | APIClient::NotStored);
}

bool AlbumLikesClient::isAccepted(const QJsonValue &answer)
{
    // Only the string "true" counts as accepted: a boolean true, a missing key or a non-object
    // answer all give false.
    return answer.isObject() &&
           answer.toObject().value(QStringLiteral("result")) == QJsonValue(QStringLiteral("true"));
}
