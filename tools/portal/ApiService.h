#pragma once

#include "Portal.h"

#include <QHash>
#include <QSet>

class SampleData;
class CommentService;

// The API service: news lists, items, specials, search, hot keywords, author columns, cosplay
// sections, message counts and the feedback pages, under "/app/" (hot keywords under "/app2all/").
// Requests of "/app/" are told apart by "class" (and "type"); an item or a special by "aid".
class ApiService
{
public:
    ApiService(const SampleData &data, const CommentService &comments);

    Portal::Reply handle(const Portal::Request &request);
    void addPendingMessages(const QString &uid, int orderMessages, int taskMessages);

    static constexpr int PageSize = 10;

private:
    Portal::Reply newsList(const Portal::Request &request) const;
    Portal::Reply search(const Portal::Request &request) const;
    Portal::Reply messageCounts(const Portal::Request &request);
    Portal::Reply columns(const Portal::Request &request);
    Portal::Reply cosplay(const Portal::Request &request) const;
    Portal::Reply itemOrSpecial(const Portal::Request &request) const;
    Portal::Reply page(const Portal::Request &request) const;

    const SampleData &m_data;
    const CommentService &m_comments;
    QHash<QString, QPair<int, int>> m_pendingMessages;
    QSet<QString> m_greeted; // users who received their welcome counts
    QHash<QString, int> m_columnLikes;
};
