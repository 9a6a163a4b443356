/*
 * Keeps comment threads in memory and answers the portal's comment requests. Threads are keyed by
 * threadKey (aid, newline, domain) and seeded at construction, with ages turned into times before
 * now. post() appends to the threads, vote() changes likes or reports in place, and list() and
 * count() read them. find() searches every thread by id; replies use it to copy the quoted
 * comment's floors. Album likes are a separate map keyed by title.
 */
#include "CommentService.h"

#include "SampleData.h"

#include <QDateTime>

#include <algorithm>

namespace {

const QStringList &postFields()
{
    // A post lacking any of these form fields is refused with 400, and the message names the first
    // one missing.
    static const QStringList fields{"newsid",      "domain", "content", "user", "userid", "channel",
                                    "commenttype", "format", "qtype",   "rid",  "title",  "newsurl"};
    return fields;
}

constexpr int MaxCommentLength = 500;

} // namespace

CommentService::CommentService(const SampleData &data) : m_data(data)
{
    // One now for all seeds keeps their relative ages exact; ageMinutes 90 gives now minus 5400.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (auto thread = data.seedComments().constBegin(); thread != data.seedComments().constEnd(); ++thread) {
        const SampleData::Item *item = data.item(thread.key());
        QString domain = item ? item->detail.value("domain").toString() : QString();
        if (domain.isEmpty())
            domain = QString::fromLatin1(kNewsDomain);
        QList<Comment> &comments = m_threads[threadKey(thread.key(), domain)];
        for (const SampleData::SeedComment &seed : thread.value()) {
            Comment comment;
            comment.id = seed.id;
            comment.domain = domain;
            comment.uid = seed.uid;
            comment.author = seed.author;
            comment.body = seed.body;
            comment.ext1 = seed.ext1;
            comment.createtime = now - seed.ageMinutes * 60;
            comment.likes = seed.likes;
            // A reply finds its quote only if the quote was seeded earlier. It copies the quote's
            // floors and adds the quote last, so a reply to a reply has two floors.
            if (Comment *quoted = seed.reply ? find(seed.reply) : nullptr) {
                comment.floors = quoted->floors;
                comment.floors.append(
                    QJsonObject{{"id", quoted->id}, {"author", quoted->author}, {"body", quoted->body}});
            }
            comments.append(comment);
        }
    }
    for (const QString &aid : data.itemOrder()) {
        const SampleData::Item *item = data.item(aid);
        // Only items with typechild count as albums. Their starting likes are click / 37 in
        // integer division, so "1000" gives 27.
        if (item->detail.contains("typechild"))
            m_albumLikes.insert(item->detail.value("title").toString(),
                                item->detail.value("click").toString().toInt() / 37);
    }
}

Portal::Reply CommentService::handle(const Portal::Request &request)
{
    const QString &path = request.path;
    if (path == "/comment2/api/newdata.ashx")
        return list(request);
    if (path == "/comment2/api/count.ashx") {
        if (request.queryValue("aid").isEmpty())
            return Portal::Reply::refusal(400, "缺少参数aid");
        return Portal::Reply::json(QJsonObject{{"count", count(request.queryValue("aid"))}});
    }
    if (path == "/comment2/api/commentadd.ashx")
        return post(request);
    // vid=2 on vote.ashx reports instead of liking; jvbao.ashx always reports.
    if (path == "/comment2/api/vote.ashx")
        return vote(request, request.formValue("vid") == "2");
    if (path == "/comment2/api/jvbao.ashx")
        return vote(request, true);
    if (path == "/comment2/api/vote_new.ashx")
        return albumLikes(request);
    return Portal::Reply::refusal(404, "未知请求");
}

int CommentService::count(const QString &aid) const
{
    int total = 0;
    // The newline keeps aid "12" from counting the threads of "123". Every domain of the aid is
    // summed.
    const QString prefix = aid + QLatin1Char('\n');
    for (auto thread = m_threads.constBegin(); thread != m_threads.constEnd(); ++thread)
        if (thread.key().startsWith(prefix))
            total += int(thread.value().size());
    return total;
}

const QStringList &CommentService::refusedWords()
{
    static const QStringList words{QStringLiteral("违禁词"), QStringLiteral("代练广告")};
    return words;
}

QString CommentService::threadKey(const QString &aid, const QString &domain)
{
    return aid + QLatin1Char('\n') + domain;
}

Portal::Reply CommentService::list(const Portal::Request &request) const
{
    const QString aid = request.queryValue("param2");
    if (aid.isEmpty() || !request.hasQuery("param1"))
        return Portal::Reply::refusal(400, "缺少参数");
    // A page of 0, a negative page or a missing one becomes 1, and a missing perpage becomes 1
    // row.
    const int page = std::max(1, request.queryValue("page").toInt());
    const int perPage = std::clamp(request.queryValue("perpage").toInt(), 1, 50);

    const QList<Comment> thread = m_threads.value(threadKey(aid, request.queryValue("param1")));
    QList<const Comment *> sorted;
    for (const Comment &comment : thread)
        sorted.prepend(&comment); // newest first
    // Comments without likes are dropped, and the rest are ordered by likes; ties stay newest
    // first.
    if (request.queryValue("param4") == "1" && request.queryValue("sort") == "support") {
        sorted.removeIf([](const Comment *comment) { return comment->likes <= 0; });
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Comment *a, const Comment *b) { return a->likes > b->likes; });
    }
    QJsonArray items;
    for (qsizetype i = qsizetype(page - 1) * perPage; i < sorted.size() && items.size() < perPage; ++i)
        items.append(toJson(*sorted.at(i)));
    // count is the size of the whole thread, not of the filtered or paged list.
    return Portal::Reply::json(QJsonObject{{"items", items}, {"count", int(thread.size())}});
}

Portal::Reply CommentService::post(const Portal::Request &request)
{
    if (request.method != "POST")
        return Portal::Reply::refusal(405, "请使用POST");
    for (const QString &field : postFields())
        if (!request.hasForm(field))
            return Portal::Reply::json(
                QJsonArray{QJsonObject{{"status", false}, {"msg", "缺少参数" + field}}}, 400);

    const QString content = request.formValue("content");
    if (content.trimmed().isEmpty())
        return Portal::Reply::json(QJsonArray{QJsonObject{{"status", false}, {"msg", "评论内容不能为空"}}});
    if (content.size() > MaxCommentLength)
        return Portal::Reply::json(QJsonArray{QJsonObject{{"status", false}, {"msg", "评论内容过长"}}});
    for (const QString &word : refusedWords())
        if (content.contains(word))
            return Portal::Reply::json(
                QJsonArray{QJsonObject{{"status", false}, {"msg", "评论含有违禁内容"}}});

    Comment comment;
    comment.id = m_nextId++;
    comment.domain = request.formValue("domain");
    comment.uid = request.formValue("userid");
    comment.author = request.formValue("user");
    comment.body = content;
    comment.ext1 =
        request.formValue("source") == "mobile" ? QStringLiteral("手机网友") : QStringLiteral("网友");
    comment.createtime = QDateTime::currentSecsSinceEpoch();
    // A rid of 0, whether missing or non-numeric, means no quote. A rid that names no comment
    // posts without floors.
    if (const qint64 rid = request.formValue("rid").toLongLong()) {
        if (Comment *quoted = find(rid)) {
            comment.floors = quoted->floors;
            comment.floors.append(
                QJsonObject{{"id", quoted->id}, {"author", quoted->author}, {"body", quoted->body}});
        }
    }
    // The thread is keyed by the posted newsid and domain, so list() shows the comment only when
    // param1 names that domain.
    m_threads[threadKey(request.formValue("newsid"), comment.domain)].append(comment);
    return Portal::Reply::json(
        QJsonArray{QJsonObject{{"status", true}, {"msg", "发表成功"}, {"id", comment.id}}});
}

Portal::Reply CommentService::vote(const Portal::Request &request, bool report)
{
    if (request.method != "POST")
        return Portal::Reply::refusal(405, "请使用POST");
    if (!request.hasForm("cid"))
        return Portal::Reply::refusal(400, "缺少参数cid");
    Comment *comment = find(request.formValue("cid").toLongLong());
    if (!comment)
        return Portal::Reply::json(QJsonObject{{"result", "false"}, {"msg", "评论不存在"}});
    if (report) {
        ++comment->reports;
        return Portal::Reply::json(QJsonObject{{"result", "true"}, {"msg", "举报成功"}});
    }
    ++comment->likes;
    return Portal::Reply::json(QJsonObject{{"result", "true"}, {"support", comment->likes}});
}

Portal::Reply CommentService::albumLikes(const Portal::Request &request)
{
    const QString title = request.queryValue("title");
    const QString type = request.queryValue("type");
    if (title.isEmpty() || (type != "get" && type != "add"))
        return Portal::Reply::refusal(400, "参数错误");
    // get answers 0 for an unknown title.
    if (type == "get")
        return Portal::Reply::json(QJsonObject{{"count", m_albumLikes.value(title)}});
    // Only the albums of the sample data take likes; any other title is refused.
    if (!m_albumLikes.contains(title))
        return Portal::Reply::json(QJsonObject{{"result", "false"}, {"msg", "图集不存在"}});
    int &likes = m_albumLikes[title];
    ++likes;
    return Portal::Reply::json(QJsonObject{{"result", "true"}, {"count", likes}});
}

CommentService::Comment *CommentService::find(qint64 id)
{
    for (QList<Comment> &thread : m_threads)
        for (Comment &comment : thread)
            if (comment.id == id)
                return &comment;
    return nullptr;
}

QJsonObject CommentService::toJson(const Comment &comment) const
{
    QJsonObject object{{"id", comment.id},
                       {"author", comment.author},
                       {"body", comment.body},
                       {"litpic", m_data.host("avatar") + "/avatar.php?uid=" + comment.uid + "&size=middle"},
                       {"createtime", QString::number(comment.createtime)},
                       {"ext1", comment.ext1},
                       {"ext2", QString::number(comment.likes)}};
    // Only replies carry ext4: the quoted comments, the oldest quote first.
    if (!comment.floors.isEmpty())
        object.insert("ext4", comment.floors);
    return object;
}
