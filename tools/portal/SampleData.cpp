/*
 * Loads the portal's sample content from a data folder and serves it as JSON rows, detail objects
 * and filled HTML pages. load reads each file through readText, which swaps {{name}} host
 * placeholders for base URLs. It then builds one Item per article with buildItem, links picture
 * sets and videos to related items, adds the extra picture sets and copies specials, columns,
 * cosplay sections and seed comments into plain structs. The lookups and page builders only read
 * this state, so they rely on a completed load.
 */
#include "SampleData.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTimeZone>

namespace {

// The portal's clock is Beijing time, as the services' dates are.
const QTimeZone &portalZone()
{
    // A fixed offset of eight hours east of UTC with no daylight saving, built once and shared by
    // every call.
    static const QTimeZone zone(8 * 3600);
    return zone;
}

const QList<QPair<int, int>> &cosSizes()
{
    // Width and height pairs cycled by picture index for sets that carry a typechild.
    static const QList<QPair<int, int>> sizes{{640, 960}, {640, 853}, {960, 640}, {640, 1138}, {640, 800}};
    return sizes;
}

QStringList toStrings(const QJsonArray &array)
{
    // Entries that are not strings become empty strings, so the list keeps the array's length.
    QStringList strings;
    for (const QJsonValue &value : array)
        strings.append(value.toString());
    return strings;
}

} // namespace

bool SampleData::load(const QString &dir, const QHash<QString, QString> &hosts, QString *error)
{
    // Every collection is cleared first, so a second load replaces the content instead of adding
    // to it.
    m_dir = dir;
    m_hosts = hosts;
    m_order.clear();
    m_items.clear();
    m_specials.clear();
    m_columns.clear();
    m_cosSections.clear();
    m_comments.clear();

    QJsonObject articles, specials, columns, cosplay, comments;
    // Files are read in this order, and the first failure stops the load with its message in
    // error; members read before it keep their new values.
    if (!readJson("channels.json", &m_channelList, error) || !readJson("launch.json", &m_launch, error) ||
        !readJson("launch-iphone4.json", &m_launchIphone4, error) ||
        !readJson("hotkeywords.json", &m_hotKeywords, error) ||
        !readJson("articles.json", &articles, error) || !readJson("specials.json", &specials, error) ||
        !readJson("columns.json", &columns, error) || !readJson("cosplay.json", &cosplay, error) ||
        !readJson("comments.json", &comments, error) || !readJson("pages.json", &m_pages, error) ||
        !readText("article.html", &m_articleTemplate, error) ||
        !readText("page.html", &m_pageTemplate, error))
        return false;

    // Items are built in file order, which becomes m_order and so the order of every channel list.
    for (const QJsonValue &value : articles.value("items").toArray())
        buildItem(value.toObject());

    // Picture sets recommend each other.
    QStringList sets;
    // m_order holds only the articles here, so only their plain sets, those without a typechild,
    // take part.
    for (const QString &aid : std::as_const(m_order)) {
        const Item &entry = m_items[aid];
        if (entry.detail.value("type").toString() == "pic" && !entry.detail.contains("typechild"))
            sets.append(aid);
    }
    for (const QString &aid : std::as_const(sets)) {
        QJsonArray relevant;
        for (const QString &other : std::as_const(sets)) {
            // Each set takes the first three other sets in file order; with sets A to E, set B
            // gets A, C and D.
            if (other == aid || relevant.size() == 3)
                continue;
            const QJsonObject &row = m_items[other].row;
            relevant.append(QJsonObject{{"aid", other},
                                        {"title", row.value("title")},
                                        {"litpic", pictureUrl(320, 240, "set-" + other)},
                                        {"type", "pic"}});
        }
        m_items[aid].detail.insert("relevant", relevant);
    }
    // Runs after the article sets are linked, and any failure ends the load.
    if (!loadPictureSets(error))
        return false;

    // Video items recommend the items their source names; a source "relevant" of null stays null.
    for (const QJsonValue &value : articles.value("items").toArray()) {
        const QJsonObject source = value.toObject();
        const QString aid = source.value("aid").toString();
        if (source.value("type").toString() != "video" || !source.contains("relevant"))
            continue;
        if (source.value("relevant").isNull()) {
            m_items[aid].detail.insert("relevant", QJsonValue::Null);
            continue;
        }
        QJsonArray relevant;
        // Ids with no loaded item are skipped, so the answer can be shorter than the source list;
        // a video without a relevant key gets none.
        for (const QString &other : toStrings(source.value("relevant").toArray()))
            if (const Item *entry = item(other))
                relevant.append(entry->row);
        m_items[aid].detail.insert("relevant", relevant);
    }

    for (const QJsonValue &value : specials.value("specials").toArray()) {
        const QJsonObject object = value.toObject();
        m_specials.append({object.value("aid").toString(), object.value("title").toString(),
                           object.value("toppaper").toString(), object.value("description").toString(),
                           toStrings(object.value("items").toArray())});
    }
    for (const QJsonValue &value : columns.value("columns").toArray()) {
        const QJsonObject object = value.toObject();
        m_columns.append({object.value("autherid").toString(), object.value("writer").toString(),
                          object.value("click").toString(), object.value("zangs").toInt(),
                          toStrings(object.value("articles").toArray())});
    }
    for (const QJsonValue &value : cosplay.value("sections").toArray()) {
        const QJsonObject object = value.toObject();
        m_cosSections.append({object.value("key").toString(), object.value("typeid").toInt(),
                              toStrings(object.value("albums").toArray())});
    }
    // Threads are keyed by aid; a later thread with the same aid replaces the earlier list.
    for (const QJsonValue &thread : comments.value("threads").toArray()) {
        const QJsonObject object = thread.toObject();
        QList<SeedComment> list;
        for (const QJsonValue &value : object.value("comments").toArray()) {
            const QJsonObject c = value.toObject();
            // Values fill SeedComment in declaration order, so the source key age goes into
            // ageMinutes; id and reply are read as 64-bit integers.
            list.append({c.value("id").toInteger(), c.value("uid").toString(), c.value("author").toString(),
                         c.value("body").toString(), c.value("ext1").toString(), c.value("age").toInt(),
                         c.value("likes").toInt(), c.value("reply").toInteger()});
        }
        m_comments.insert(object.value("aid").toString(), list);
    }
    return true;
}

void SampleData::buildItem(const QJsonObject &source)
{
    Item entry;
    entry.aid = source.value("aid").toString();
    const QString type = source.value("type").toString();
    const QString typechild = source.value("typechild").toString();
    const bool isSet = type == "pic";
    // The text is parsed without a zone and then pinned to the portal zone, so 08:00:00 on a day
    // becomes 00:00 UTC that day; a missing or malformed pubdate falls back to now.
    QDateTime published = QDateTime::fromString(source.value("pubdate").toString(), "yyyy-MM-dd HH:mm:ss");
    if (published.isValid())
        published.setTimeZone(portalZone());
    else
        published = QDateTime::currentDateTime().toTimeZone(portalZone());
    entry.timestamp = published.toSecsSinceEpoch();
    for (const QJsonValue &channel : source.value("channels").toArray())
        entry.channels.append(channel.toInt());
    entry.banner = source.value("banner").toBool();
    entry.body = toStrings(source.value("body").toArray());
    entry.gallery = source.value("gallery").toString();

    // Sets get a 640x360 cover named set-<aid>, other items a 240x180 thumbnail named item-<aid>,
    // e.g. <cache>/pic/240x180/item-12.jpg for aid 12.
    const QString litpic =
        isSet ? pictureUrl(640, 360, "set-" + entry.aid) : pictureUrl(240, 180, "item-" + entry.aid);
    const QString page = host("web") + "/news/" + entry.aid + ".html";
    const QString mobile = host("web") + "/m/" + entry.aid + ".html";
    const QString html5 = host("cache") + "/app/?class=html5&aid=" + entry.aid + "&ver=1.7&appid=9";

    // The row is the short form used in lists; title, click and similar fields keep whatever JSON
    // type the source gave them.
    QJsonObject row{{"aid", entry.aid},
                    {"type", type},
                    {"title", source.value("title")},
                    {"description", source.value("description")},
                    {"typename", source.value("typename")},
                    {"click", source.value("click")},
                    {"litpic", litpic},
                    {"pubdate", source.value("pubdate")},
                    {"url", page}};
    // typechild and toutiao enter the row only when the source has them, so absent keys stay
    // absent rather than empty.
    if (!typechild.isEmpty())
        row.insert("typechild", typechild);
    if (source.contains("toutiao"))
        row.insert("toutiao", source.value("toutiao"));
    // A source showtype of 1 gives the string "1" and a strip of three 240x180 pictures named
    // <aid>-0 to <aid>-2; anything else gives "0" and no strip.
    if (source.value("showtype").toInt() == 1) {
        row.insert("showtype", "1");
        QJsonArray strip;
        for (int i = 0; i < 3; ++i)
            strip.append(QJsonObject{{"pic", pictureUrl(240, 180, entry.aid + "-" + QString::number(i))}});
        row.insert("showitem", strip);
    } else {
        row.insert("showtype", "0");
    }

    // The detail repeats the row's basic fields and adds mobile, html5 and writer fields;
    // timestamp is the epoch seconds from above, sent as a string.
    QJsonObject detail{{"aid", entry.aid},
                       {"click", source.value("click")},
                       {"description", source.value("description")},
                       {"html5", html5},
                       {"litpic", litpic},
                       {"murl", mobile},
                       {"pubdate", source.value("pubdate")},
                       {"timestamp", QString::number(entry.timestamp)},
                       {"title", source.value("title")},
                       {"type", type},
                       {"url", page},
                       {"writer", source.value("writer")},
                       {"typename", source.value("typename")}};
    if (!typechild.isEmpty())
        detail.insert("typechild", typechild);
    // A plain set lists one 960x640 picture per caption and starts with an empty relevant that
    // load fills afterwards.
    if (isSet && typechild.isEmpty()) {
        QJsonArray content;
        const QStringList captions = toStrings(source.value("pictures").toArray());
        for (int i = 0; i < captions.size(); ++i)
            content.append(QJsonObject{{"pic", pictureUrl(960, 640, entry.aid + "-" + QString::number(i))},
                                       {"text", captions.at(i)}});
        detail.insert("content", content);
        detail.insert("relevant", QJsonArray());
        detail.insert("domain", "pic");
    } else if (isSet) {
        QJsonArray content;
        const int count = source.value("pictureCount").toInt();
        for (int i = 0; i < count; ++i) {
            const auto &size = cosSizes().at(i % cosSizes().size());
            content.append(QJsonObject{
                {"pic", pictureUrl(size.first, size.second, entry.aid + "-" + QString::number(i))},
                {"info", QJsonObject{{"width", QString::number(size.first)}, {"height", size.second}}}});
        }
        detail.insert("content", content);
        detail.insert("domain", "cos");
        // Only the cos typechild adds the long title and the cn, shoot and facial details.
        if (typechild == "cos") {
            detail.insert("longtitle", source.value("longtitle"));
            detail.insert("infochild", QJsonObject{{"cn", source.value("cn")},
                                                   {"shoot", source.value("shoot")},
                                                   {"facial", source.value("facial")}});
        }
    }
    if (type == "video") {
        // One player page per episode of the series.
        QJsonArray content;
        // Each series entry is an array of episode title then text; the player address uses the
        // entry's index.
        const QJsonArray series = source.value("series").toArray();
        for (int i = 0; i < series.size(); ++i) {
            const QJsonArray episode = series.at(i).toArray();
            content.append(QJsonObject{
                {"video", videoPageUrl(entry.aid, i)}, {"title", episode.at(0)}, {"text", episode.at(1)}});
        }
        detail.insert("content", content);
    }
    // A repeated aid leaves two m_order entries pointing at the item built last.
    entry.row = row;
    entry.detail = detail;
    m_order.append(entry.aid);
    m_items.insert(entry.aid, entry);
}

const SampleData::Item *SampleData::item(const QString &aid) const
{
    // Null for an unknown id; the pointer points into m_items, so the next load invalidates it.
    const auto found = m_items.constFind(aid);
    return found == m_items.constEnd() ? nullptr : &*found;
}

QList<const SampleData::Item *> SampleData::channelItems(int typeId) const
{
    QList<const Item *> list;
    // Follows m_order, so results keep load order, and the extra picture sets, removed from
    // m_order, never appear.
    for (const QString &aid : m_order) {
        const Item *entry = item(aid);
        if (entry->channels.contains(typeId))
            list.append(entry);
    }
    return list;
}

const SampleData::Special *SampleData::special(const QString &aid) const
{
    // Linear search; with duplicate ids the first match wins.
    for (const Special &entry : m_specials)
        if (entry.aid == aid)
            return &entry;
    return nullptr;
}

const SampleData::Column *SampleData::column(const QString &autherid) const
{
    for (const Column &entry : m_columns)
        if (entry.autherid == autherid)
            return &entry;
    return nullptr;
}

const SampleData::CosSection *SampleData::cosSection(int typeId) const
{
    for (const CosSection &entry : m_cosSections)
        if (entry.typeId == typeId)
            return &entry;
    return nullptr;
}

QString SampleData::videoPageUrl(const QString &aid, int episode) const
{
    // The first arg fills %1 and %2 and the second fills %3, so aid v1 and episode 2 give
    // <cache>/video/v1-2.html.
    return QStringLiteral("%1/video/%2-%3.html").arg(host("cache"), aid).arg(episode);
}

QString SampleData::videoPageHtml(const QString &aid, int episode) const
{
    const Item *entry = item(aid);
    // Only video items have player pages; any other or unknown id gives an empty string.
    if (!entry || entry->detail.value("type").toString() != "video")
        return {};
    const QJsonArray content = entry->detail.value("content").toArray();
    // Episodes count from 0 and must be below the number of content entries.
    if (episode < 0 || episode >= content.size())
        return {};
    const QString title = content.at(episode).toObject().value("title").toString().toHtmlEscaped();
    // The clip source is relative, so the browser requests clip.webm from the same video path as
    // the page.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<meta name=\"viewport\" content=\"width=device-width\">"
                          "<style>html,body{margin:0;background:#000;height:100%;overflow:hidden}"
                          "video{display:block;width:100%;height:100%;object-fit:contain}</style></head>"
                          "<body><video src=\"clip.webm\" autoplay muted loop playsinline controls></video>"
                          "</body></html>")
        .arg(title);
}

QByteArray SampleData::videoClip() const
{
    QFile in(m_dir + QStringLiteral("/clip.webm"));
    // Read from disk on every call; an unreadable file gives an empty array.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

QString SampleData::pictureUrl(int width, int height, const QString &name) const
{
    return QStringLiteral("%1/pic/%2x%3/%4.jpg").arg(host("cache")).arg(width).arg(height).arg(name);
}

QString SampleData::articleHtml(const QString &aid) const
{
    const Item *entry = item(aid);
    if (!entry)
        return {};
    const QJsonObject &detail = entry->detail;
    // The lead picture is picture 0 of the item at 640x360, whether or not the item is a set.
    const QString picture = pictureUrl(640, 360, aid + "-0");

    QString body;
    QStringList paragraphs = entry->body;
    // An item with no body paragraphs gets its description followed by one fixed closing sentence.
    if (paragraphs.isEmpty())
        paragraphs = {detail.value("description").toString(),
                      QStringLiteral("更多详情请继续关注枫果网的后续报道。")};
    for (const QString &paragraph : std::as_const(paragraphs))
        body += "<p>" + paragraph.toHtmlEscaped() + "</p>\n";

    QString gallery;
    // The gallery link appears only when the gallery id names a loaded item.
    if (const Item *set = item(entry->gallery))
        gallery = QStringLiteral("<a class=\"gallery\" href=\"show-img://gallery?aid=%1\">查看图集：%2</a>")
                      .arg(set->aid, set->row.value("title").toString().toHtmlEscaped());

    QString related;
    // Related links come from the first channel, channel 1 when there is none, taking up to three
    // other news items in load order.
    const int channel = entry->channels.isEmpty() ? 1 : entry->channels.first();
    int count = 0;
    for (const Item *other : channelItems(channel)) {
        if (other->aid == aid || other->row.value("type").toString() != "news" || count == 3)
            continue;
        related += QStringLiteral("<a href=\"%1/news/%2.html\">%3</a>\n")
                       .arg(host("web"), other->aid, other->row.value("title").toString().toHtmlEscaped());
        ++count;
    }

    // Host placeholders were replaced when the template was read; here text fields are escaped and
    // the built HTML goes in as is.
    QString html = m_articleTemplate;
    html.replace("{{title}}", detail.value("title").toString().toHtmlEscaped());
    html.replace("{{writer}}", detail.value("writer").toString().toHtmlEscaped());
    html.replace("{{pubdate}}", detail.value("pubdate").toString().toHtmlEscaped());
    html.replace("{{click}}", detail.value("click").toString().toHtmlEscaped());
    html.replace("{{picture_hostpath}}", QString(picture).remove(0, int(qstrlen("http://"))));
    html.replace("{{picture}}", picture);
    html.replace("{{body}}", body);
    html.replace("{{gallery}}", gallery);
    html.replace("{{related}}", related);
    return html;
}

QString SampleData::pageHtml(const QString &group, const QString &key) const
{
    // A missing group or key, or a value that is not an object, gives an empty string.
    const QJsonValue value = m_pages.value(group).toObject().value(key);
    if (!value.isObject())
        return {};
    const QJsonObject page = value.toObject();
    QString body;
    for (const QString &paragraph : toStrings(page.value("body").toArray()))
        body += "<p>" + paragraph.toHtmlEscaped() + "</p>\n";
    QString html = m_pageTemplate;
    html.replace("{{title}}", page.value("title").toString().toHtmlEscaped());
    html.replace("{{body}}", body);
    return html;
}

bool SampleData::readText(const QString &file, QString *text, QString *error) const
{
    QFile in(m_dir + '/' + file);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(in.fileName(), in.errorString());
        return false;
    }
    *text = QString::fromUtf8(in.readAll());
    // Each host name replaces its {{name}} placeholder in every file, JSON included, so base URLs
    // are in place before parsing.
    for (auto host = m_hosts.constBegin(); host != m_hosts.constEnd(); ++host)
        text->replace("{{" + host.key() + "}}", host.value());
    return true;
}

bool SampleData::readJson(const QString &file, QJsonObject *object, QString *error) const
{
    QString text;
    if (!readText(file, &text, error))
        return false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    // Only an object at the top level is accepted; a well-formed array fails here too.
    if (!document.isObject()) {
        *error = QStringLiteral("%1: %2").arg(file, parseError.errorString());
        return false;
    }
    *object = document.object();
    return true;
}
