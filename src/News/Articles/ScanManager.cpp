#include "ScanManager.h"

#include "Common/NewsRouter.h"

#include "Foundation/UserDefaults.h"

#include <QStringList>
#include <QVariantList>

namespace {
const QString kScanKey = QStringLiteral("ScanManagerUserDefaultKey");

// The channel's ids as text, in stored order, without blanks and duplicates.
QStringList idsOf(const QVariantMap &channels, const QString &key)
{
    QStringList ids;
    const QVariant stored = channels.value(key);
    const int type = stored.metaType().id();
    // A stored value that is not a list holds no ids (a text would read as its characters).
    if (type != QMetaType::QVariantList && type != QMetaType::QStringList)
        return ids;
    for (const QVariant &value : stored.toList()) {
        const QString id = NewsRouter::itemId(value);
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    }
    return ids;
}
} // namespace

void ScanManager::saveAid(const QVariant &aid, const QString &key)
{
    const QString id = NewsRouter::itemId(aid);
    if (id.isEmpty() || key.isEmpty())
        return;
    UserDefaults &defaults = UserDefaults::standard();
    QVariantMap channels = defaults.dictionaryForKey(kScanKey);
    QStringList ids = idsOf(channels, key);
    if (!ids.contains(id))
        ids.prepend(id);
    while (ids.size() > kMaxIds)
        ids.removeLast();
    channels.insert(key, QVariant(ids));
    defaults.setValue(kScanKey, channels);
    defaults.synchronize();
}

QString ScanManager::getAidsforKey(const QString &key)
{
    if (key.isEmpty())
        return {};
    const QStringList ids = idsOf(UserDefaults::standard().dictionaryForKey(kScanKey), key);
    return ids.mid(0, kSentIds).join(QLatin1Char(','));
}
