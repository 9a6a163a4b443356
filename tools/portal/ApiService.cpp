/*
 * Answers the portal's API requests from read-only SampleData and comment counts from
 * CommentService. handle() routes on the path, then on "class" (with "type" or "aid"), to one
 * private method per kind. List answers go through pageOf, which takes at most PageSize rows from
 * the "start" offset. Each object keeps its own mutable state: per-user pending message counts,
 * the users already given welcome counts, and column like counts seeded from the sample columns.
 */
#include "ApiService.h"

#include "CommentService.h"
#include "SampleData.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {

int startOf(const Portal::Request &request)
{
    // A missing or non-numeric "start" reads as 0, and a negative one is raised to 0.
    return std::max(0, request.queryValue("start").toInt());
}

// One page of rows from the offset in "start".
template <typename List, typename Convert> QJsonArray pageOf(const List &list, int start, Convert convert)
{
    QJsonArray rows;
    // Stops at the end of the list or after PageSize rows. For example, 23 rows with start 20 give
    // rows 20 to 22, and start 30 gives an empty array.
    for (qsizetype i = start; i < list.size() && rows.size() < ApiService::PageSize; ++i)
        rows.append(convert(list.at(i)));
    return rows;
}

} // namespace

ApiService::ApiService(const SampleData &data, const CommentService &comments)
    : m_data(data), m_comments(comments)
{
    // Like counts start at each column's sample zangs, keyed by autherid; the "zang" request
    // raises them in place.
    for (const SampleData::Column &column : data.columns())
        m_columnLikes.insert(column.autherid, column.zangs);
}

Portal::Reply ApiService::handle(const Portal::Request &request)
{
    if (request.path == "/app2all/")
        return Portal::Reply::json(m_data.hotKeywords());
    if (request.path != "/app/")
        return Portal::Reply::refusal(404, "未知请求");

    const QString kind = request.queryValue("class");
    if (kind == "list")
        return newsList(request);
    if (kind == "search")
        return search(request);
    if (kind == "umeng" && request.queryValue("type") == "get")
        return messageCounts(request);
    if (kind == "column")
        return columns(request);
    if (kind == "cos")
        return cosplay(request);
    if (kind == "html5")
        return page(request);
    // An item or special is chosen only when "class" is absent or empty and "aid" is present;
    // anything else falls through to 404.
    if (kind.isEmpty() && request.hasQuery("aid"))
        return itemOrSpecial(request);
    return Portal::Reply::refusal(404, "未知请求");
}

void ApiService::addPendingMessages(const QString &uid, int orderMessages, int taskMessages)
{
    // operator[] creates a zero pair for a new uid, so counts add up across calls until
    // messageCounts takes them.
    QPair<int, int> &pending = m_pendingMessages[uid];
    pending.first += orderMessages;
    pending.second += taskMessages;
}

Portal::Reply ApiService::newsList(const Portal::Request &request) const
{
    if (!request.hasQuery("typeid"))
        return Portal::Reply::refusal(400, "缺少参数typeid");
    const QList<const SampleData::Item *> items = m_data.channelItems(request.queryValue("typeid").toInt());
    const int start = startOf(request);

    QJsonArray banner;
    // Banner rows come only with the first page and are not paged: every banner item of the
    // channel is listed, with its picture swapped for a 640x350 banner picture.
    if (start == 0) {
        for (const SampleData::Item *item : items) {
            if (!item->banner)
                continue;
            QJsonObject row = item->row;
            row.insert("litpic", m_data.pictureUrl(640, 350, "banner-" + item->aid));
            banner.append(row);
        }
    }
    const QJsonArray rows = pageOf(items, start, [](const SampleData::Item *item) { return item->row; });
    return Portal::Reply::json(
        QJsonObject{{"code", 1}, {"data", QJsonObject{{"indexpic", banner}, {"list", rows}}}});
}

Portal::Reply ApiService::search(const Portal::Request &request) const
{
    // A first page names the text "keywords", a further page "keyword" as well.
    const QString keyword =
        (request.hasQuery("keywords") ? request.queryValue("keywords") : request.queryValue("keyword"))
            .trimmed();
    // Trimming means a query of only spaces answers an empty array, not a refusal.
    if (keyword.isEmpty())
        return Portal::Reply::json(QJsonArray());

    QList<const SampleData::Item *> found;
    // Items are scanned in itemOrder, so results keep the sample order. An item is added once,
    // even when several fields hold the keyword.
    for (const QString &aid : m_data.itemOrder()) {
        const SampleData::Item *item = m_data.item(aid);
        const QJsonObject &row = item->row;
        for (const char *key : {"title", "description", "typename"}) {
            if (row.value(key).toString().contains(keyword, Qt::CaseInsensitive)) {
                found.append(item);
                break;
            }
        }
    }
    const QJsonArray rows = pageOf(found, startOf(request), [](const SampleData::Item *item) {
        QJsonObject row = item->row;
        const QString pubdate = row.value("pubdate").toString();
        row.insert("longtitle", row.value("title"));
        row.insert("source", QStringLiteral("枫果网"));
        row.insert("timer", pubdate.mid(5, 11)); // "MM-dd HH:mm"
        // Any item whose aid parses to a multiple of 3 loses its picture, for example "12". So
        // does an aid that does not parse, since it reads as 0.
        if (item->aid.toInt() % 3 == 0)
            row.insert("litpic", ""); // text-only results, as the search index keeps no picture for them
        return row;
    });
    return Portal::Reply::json(rows);
}

Portal::Reply ApiService::messageCounts(const Portal::Request &request)
{
    const QString uid = request.queryValue("uid");
    int orderMessages = 0;
    int taskMessages = 0;
    if (!uid.isEmpty()) {
        // The first request for a uid adds 2 order messages and 1 task message, once. Later
        // requests get only what addPendingMessages queued since the previous request, because
        // take() removes it.
        if (!m_greeted.contains(uid)) {
            m_greeted.insert(uid);
            orderMessages = 2;
            taskMessages = 1;
        }
        const QPair<int, int> pending = m_pendingMessages.take(uid);
        orderMessages += pending.first;
        taskMessages += pending.second;
    }
    return Portal::Reply::json(QJsonObject{{"orderMessage", orderMessages}, {"taskMessage", taskMessages}});
}

Portal::Reply ApiService::columns(const Portal::Request &request)
{
    const QString id = request.queryValue("id");
    // An unknown autherid answers a JSON false result, not an error status.
    if (request.queryValue("type") == "zang") {
        if (!m_columnLikes.contains(id))
            return Portal::Reply::json(QJsonObject{{"result", "false"}, {"msg", "专栏不存在"}});
        // Pre-increment puts the new count in the reply, so 41 likes answer 42.
        return Portal::Reply::json(QJsonObject{{"result", "true"}, {"zangs", ++m_columnLikes[id]}});
    }

    const auto face = [this](const QString &autherid) {
        return m_data.host("avatar") + "/avatar.php?uid=" + autherid + "&size=middle";
    };
    if (!request.hasQuery("id")) {
        const QJsonArray rows =
            pageOf(m_data.columns(), startOf(request), [&](const SampleData::Column &column) {
                // The first article stands as the latest. When no item is found for it, the row
                // carries an empty picture, title and senddate.
                const SampleData::Item *latest = m_data.item(column.articles.value(0));
                return QJsonObject{{"autherid", column.autherid},
                                   {"face", face(column.autherid)},
                                   {"writer", column.writer},
                                   {"litpic", latest ? latest->row.value("litpic") : QJsonValue("")},
                                   {"title", latest ? latest->row.value("title") : QJsonValue("")},
                                   {"senddate", latest ? QString::number(latest->timestamp) : QString()}};
            });
        return Portal::Reply::json(QJsonObject{{"code", 1}, {"data", QJsonObject{{"list", rows}}}});
    }

    const SampleData::Column *column = m_data.column(id);
    if (!column)
        return Portal::Reply::json(QJsonArray());
    QList<const SampleData::Item *> articles;
    // Aids that name no item are dropped before sorting and paging.
    for (const QString &aid : column->articles)
        if (const SampleData::Item *item = m_data.item(aid))
            articles.append(item);
    // order=click sorts by click count, highest first; any other order sorts newest first.
    // stable_sort keeps the column's own order among ties.
    if (request.queryValue("order") == "click") {
        std::stable_sort(
            articles.begin(), articles.end(), [](const SampleData::Item *a, const SampleData::Item *b) {
                // click is held as a string and parsed, so a non-numeric value counts as 0.
                return a->row.value("click").toString().toInt() > b->row.value("click").toString().toInt();
            });
    } else {
        std::stable_sort(
            articles.begin(), articles.end(),
            [](const SampleData::Item *a, const SampleData::Item *b) { return a->timestamp > b->timestamp; });
    }
    // posts counts the item's comments in every domain, including comments posted while the portal
    // runs.
    const QJsonArray rows = pageOf(articles, startOf(request), [this](const SampleData::Item *item) {
        return QJsonObject{{"id", item->aid},
                           {"title", item->row.value("title")},
                           {"litpic", item->row.value("litpic")},
                           {"senddate", QString::number(item->timestamp)},
                           {"posts", QString::number(m_comments.count(item->aid))},
                           {"click", item->row.value("click")},
                           {"type", item->row.value("type")},
                           {"html5", item->detail.value("html5")}};
    });
    // zangs reads the live count, so it reflects earlier like requests; zang is the URL the client
    // calls to add one.
    const QJsonObject answer{
        {"name", column->writer},
        {"litpic", face(column->autherid)},
        {"click", column->click},
        {"zang", m_data.host("api") + "/app/?class=column&type=zang&id=" + column->autherid},
        {"zangs", QString::number(m_columnLikes.value(column->autherid))},
        {"wallpaper", m_data.pictureUrl(640, 300, "wall-" + column->autherid)},
        {"article", rows}};
    return Portal::Reply::json(QJsonArray{answer});
}

Portal::Reply ApiService::cosplay(const Portal::Request &request) const
{
    const QString type = request.queryValue("type");
    if (type == "indextitle") {
        QJsonArray sections;
        for (const SampleData::CosSection &section : m_data.cosSections())
            sections.append(QJsonObject{{"key", section.key},
                                        {"value", m_data.host("api") + "/app/?class=cos&type=list&typeid=" +
                                                      QString::number(section.typeId)}});
        return Portal::Reply::json(QJsonArray{QJsonObject{{"key", sections}}});
    }
    // Any type other than indextitle or list, or a list without typeid, is refused with 400.
    if (type != "list" || !request.hasQuery("typeid"))
        return Portal::Reply::refusal(400, "参数错误");
    const SampleData::CosSection *section = m_data.cosSection(request.queryValue("typeid").toInt());
    // An unknown typeid gives an empty album list, so the reply is a success with no rows.
    const QStringList albums = section ? section->albums : QStringList();
    const QJsonArray rows = pageOf(albums, startOf(request), [this](const QString &aid) {
        const SampleData::Item *item = m_data.item(aid);
        // An aid that names no item gives an empty object in its place, so rows line up with the
        // album list.
        return item ? item->row : QJsonObject();
    });
    return Portal::Reply::json(QJsonObject{{"code", 1}, {"data", QJsonObject{{"list", rows}}}});
}

Portal::Reply ApiService::itemOrSpecial(const Portal::Request &request) const
{
    const QString aid = request.queryValue("aid");
    // The special page asks with its list version ("appver"); everyone else asks for the item.
    if (const SampleData::Special *special = m_data.special(aid); special && request.hasQuery("appver")) {
        const QJsonArray rows = pageOf(special->items, startOf(request), [this](const QString &id) {
            const SampleData::Item *item = m_data.item(id);
            return item ? item->row : QJsonObject();
        });
        return Portal::Reply::json(QJsonObject{{"code", 1},
                                               {"data", QJsonObject{{"title", special->title},
                                                                    {"toppaper", special->toppaper},
                                                                    {"description", special->description},
                                                                    {"list", rows}}}});
    }
    // Without appver, or for an aid that is not a special, the item detail is answered as a
    // one-element array; an unknown aid answers an empty array.
    const SampleData::Item *item = m_data.item(aid);
    return Portal::Reply::json(item ? QJsonArray{item->detail} : QJsonArray());
}

Portal::Reply ApiService::page(const Portal::Request &request) const
{
    // The page is chosen by "temp" among the api host's pages. An empty result means the template
    // is unknown.
    const QString html = m_data.pageHtml("api", request.queryValue("temp"));
    if (html.isEmpty())
        return Portal::Reply::html(QStringLiteral("<html><body><h1>404</h1><p>页面不存在</p></body></html>"),
                                   404);
    return Portal::Reply::html(html);
}
