// Extra picture sets for the pager's cases: 1, 3 and 12 pictures, captions of several lines,
// pictures of several sizes (one that fails to load), and "relevant" with 0, 3 or 7 sets, null or
// missing. They are reachable by id only: no list, search or special shows them.
#include "SampleData.h"

bool SampleData::loadPictureSets(QString *error)
{
    QJsonObject file;
    if (!readJson("picturesets.json", &file, error))
        return false;
    const QJsonArray sets = file.value("sets").toArray();
    QStringList ids;
    for (const QJsonValue &value : sets) {
        QJsonObject source = value.toObject();
        QJsonArray captions;
        for (const QJsonValue &picture : source.value("pictures").toArray())
            captions.append(picture.toObject().value("text"));
        source.insert("type", "pic");
        source.insert("typename", "图集");
        source.insert("pictures", captions);
        buildItem(source);
        const QString aid = source.value("aid").toString();
        m_order.removeAll(aid);
        ids.append(aid);

        QJsonArray content;
        int index = 0;
        for (const QJsonValue &picture : value.toObject().value("pictures").toArray()) {
            const QJsonObject entry = picture.toObject();
            const QString name = aid + "-" + QString::number(index++);
            const QString address =
                entry.value("broken").toBool()
                    ? host("cache") + "/pic/broken/" + name + ".jpg"
                    : pictureUrl(entry.value("width").toInt(960), entry.value("height").toInt(640), name);
            content.append(QJsonObject{{"pic", address}, {"text", entry.value("text")}});
        }
        m_items[aid].detail.insert("content", content);
    }

    // Related sets come from every other set, the sets of the news lists first.
    QStringList pool;
    for (const QString &aid : std::as_const(m_order)) {
        const Item &entry = m_items[aid];
        if (entry.detail.value("type").toString() == "pic" && !entry.detail.contains("typechild"))
            pool.append(aid);
    }
    pool.append(ids);
    for (const QJsonValue &value : sets) {
        const QJsonObject source = value.toObject();
        const QString aid = source.value("aid").toString();
        QJsonObject &detail = m_items[aid].detail;
        const QJsonValue rule = source.value("relevant");
        if (rule.isNull()) {
            detail.insert("relevant", QJsonValue::Null);
            continue;
        }
        if (!rule.isDouble()) {
            detail.remove("relevant");
            continue;
        }
        QJsonArray relevant;
        for (const QString &other : std::as_const(pool)) {
            if (other == aid || relevant.size() >= rule.toInt())
                continue;
            relevant.append(QJsonObject{{"aid", other},
                                        {"title", m_items[other].row.value("title")},
                                        {"litpic", pictureUrl(320, 240, "set-" + other)},
                                        {"type", "pic"}});
        }
        detail.insert("relevant", relevant);
    }
    return true;
}
