/*
 * Keeps an in-memory copy of the read-mark map and an oldest-first list of ids. reload() fills
 * both from user defaults, and addAid writes both back together. statusOfAid answers from memory
 * only. addAid moves an id to the newest end and evicts from the oldest end once there are more
 * than kMaxMarks. Every id passes through NewsRouter::itemId, so an empty id is never stored or
 * reported as read.
 */
#include "ReadNewsManager.h"

#include "Common/NewsRouter.h"

#include "Foundation/Json.h"
#include "Foundation/UserDefaults.h"

#include <QJsonValue>
#include <QSet>

namespace {
const QString kReadNewsKey = QStringLiteral("readNewsMutableDictionary");
const QString kOrderKey = QStringLiteral("readNewsOrder");
} // namespace

ReadNewsManager *ReadNewsManager::manager()
{
    static ReadNewsManager instance;
    return &instance;
}

ReadNewsManager::ReadNewsManager()
{
    reload();
}

void ReadNewsManager::reload()
{
    UserDefaults &defaults = UserDefaults::standard();
    m_readNewsDictionary = defaults.dictionaryForKey(kReadNewsKey);
    m_order.clear();
    QSet<QString> ordered;
    for (const QVariant &id : defaults.arrayForKey(kOrderKey)) {
        const QString key = NewsRouter::itemId(id);
        // An order entry is kept only if it is non-empty, present in the map and not seen before,
        // so stale and repeated entries are dropped.
        if (!key.isEmpty() && m_readNewsDictionary.contains(key) && !ordered.contains(key)) {
            m_order << key;
            ordered.insert(key);
        }
    }
    // Marks stored without an order count as the oldest ones.
    QStringList unordered;
    for (auto it = m_readNewsDictionary.cbegin(); it != m_readNewsDictionary.cend(); ++it) {
        if (!ordered.contains(it.key()))
            unordered << it.key();
    }
    // Example: map {a, b, c} with stored order [c, a] gives [b, c, a].
    m_order = unordered + m_order;
}

int ReadNewsManager::statusOfAid(const QVariant &aid) const
{
    const QString key = NewsRouter::itemId(aid);
    if (key.isEmpty())
        return 0;
    // Any stored value whose integer reading is non-zero counts as read.
    return Json::integer(QJsonValue::fromVariant(m_readNewsDictionary.value(key))) != 0 ? 1 : 0;
}

void ReadNewsManager::addAid(const QVariant &aid)
{
    const QString key = NewsRouter::itemId(aid);
    if (key.isEmpty())
        return;
    // Removing the id first means that marking it again moves it to the newest end instead of
    // adding a second copy.
    m_order.removeOne(key);
    m_order << key;
    m_readNewsDictionary.insert(key, 1);
    // Example: with 5000 marks stored, a new id makes 5001, and the oldest id leaves both the
    // order list and the map.
    while (m_order.size() > kMaxMarks)
        m_readNewsDictionary.remove(m_order.takeFirst());
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setValue(kReadNewsKey, m_readNewsDictionary);
    defaults.setValue(kOrderKey, QVariant(m_order));
    defaults.synchronize();
}
