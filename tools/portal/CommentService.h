#pragma once

#include "Portal.h"

#include <QHash>
#include <QJsonArray>
#include <QMap>

class SampleData;

// The comment service: threads by item id and domain with the seed comments of the sample data (in
// the item's own domain, "news" for items without one); the count of an item adds up its threads in
// every domain. Posted comments, likes and reports are kept in memory for the portal's lifetime. A
// post whose text holds one of refusedWords() is answered with status false and kept nowhere. Album
// likes are kept by album title.
class CommentService
{
public:
    explicit CommentService(const SampleData &data);

    // The domain of the news site's own items.
    static constexpr const char *kNewsDomain = "news";

    Portal::Reply handle(const Portal::Request &request);
    int count(const QString &aid) const;
    // Texts that no comment may hold (the refusal rule).
    static const QStringList &refusedWords();

private:
    struct Comment
    {
        qint64 id = 0;
        QString domain;
        QString uid;
        QString author;
        QString body;
        QString ext1;
        qint64 createtime = 0;
        int likes = 0;
        int reports = 0;
        QJsonArray floors;
    };

    Portal::Reply list(const Portal::Request &request) const;
    Portal::Reply post(const Portal::Request &request);
    Portal::Reply vote(const Portal::Request &request, bool report);
    Portal::Reply albumLikes(const Portal::Request &request);
    Comment *find(qint64 id);
    QJsonObject toJson(const Comment &comment) const;
    static QString threadKey(const QString &aid, const QString &domain);

    const SampleData &m_data;
    QMap<QString, QList<Comment>> m_threads; // by threadKey(), oldest first
    QHash<QString, int> m_albumLikes;
    qint64 m_nextId = 90001;
};
