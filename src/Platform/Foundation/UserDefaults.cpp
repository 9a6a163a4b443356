#include "UserDefaults.h"

#include "DataFolder.h"
#include "PropertyList.h"

#include <QCoreApplication>
#include <QFile>

namespace {
UserDefaults *&standardInstance()
{
    static UserDefaults *instance = nullptr;
    return instance;
}
} // namespace

UserDefaults::UserDefaults()
{
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                [this] { synchronize(); });
}

UserDefaults &UserDefaults::standard()
{
    auto *&instance = standardInstance();
    if (!instance)
        instance = new UserDefaults;
    return *instance;
}

void UserDefaults::resetStandard()
{
    auto *&instance = standardInstance();
    delete instance;
    instance = nullptr;
}

void UserDefaults::load() const
{
    if (m_loaded)
        return;
    m_loaded = true;
    const QString path = DataFolder::preferencesFile();
    if (!QFile::exists(path))
        return;
    const QVariant stored = PropertyList::readFile(path);
    if (stored.typeId() == QMetaType::QVariantMap) {
        m_values = stored.toMap();
        return;
    }
    // Keep what cannot be read instead of overwriting it with the next write.
    const QString aside = path + QStringLiteral(".unreadable");
    QFile::remove(aside);
    QFile::rename(path, aside);
}

QVariant UserDefaults::value(const QString &key) const
{
    load();
    return m_values.value(key);
}

bool UserDefaults::contains(const QString &key) const
{
    load();
    return m_values.contains(key);
}

void UserDefaults::setValue(const QString &key, const QVariant &value)
{
    load();
    if (!value.isValid()) {
        removeValue(key);
        return;
    }
    m_values.insert(key, value);
    m_dirty = true;
    emit changed(key);
}

void UserDefaults::removeValue(const QString &key)
{
    load();
    if (m_values.remove(key)) {
        m_dirty = true;
        emit changed(key);
    }
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant v = value(key);
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return v.toString();
    default:
        return {};
    }
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    return value(key).toLongLong();
}

double UserDefaults::doubleForKey(const QString &key) const
{
    return value(key).toDouble();
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString().toLongLong() != 0 ||
               v.toString().startsWith(QLatin1Char('Y'), Qt::CaseInsensitive) ||
               v.toString().startsWith(QLatin1Char('T'), Qt::CaseInsensitive);
    return v.toBool();
}

QVariantMap UserDefaults::dictionaryForKey(const QString &key) const
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

QVariantList UserDefaults::arrayForKey(const QString &key) const
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QVariantList ? v.toList() : QVariantList();
}

QDateTime UserDefaults::dateForKey(const QString &key) const
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime();
}

bool UserDefaults::synchronize()
{
    load();
    if (!m_dirty)
        return true;
    if (!PropertyList::writeFile(DataFolder::preferencesFile(), m_values))
        return false;
    m_dirty = false;
    return true;
}
