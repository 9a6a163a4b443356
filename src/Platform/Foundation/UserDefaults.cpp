#include "UserDefaults.h"

#include "DataFolder.h"
#include "DebugLog.h"
#include "PropertyList.h"

#include <QCoreApplication>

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
    QByteArray bytes;
    const DataFolder::ReadStatus status =
        DataFolder::readRegularFile(path, PropertyList::kMaxFileBytes, bytes);
    if (status == DataFolder::ReadStatus::Missing)
        return;
    const QVariant stored =
        status == DataFolder::ReadStatus::Read ? PropertyList::fromData(bytes) : QVariant();
    if (stored.typeId() == QMetaType::QVariantMap) {
        m_values = stored.toMap();
        return;
    }
    // Keep what cannot be read (also a FIFO, a link or a file nested too deep) instead of
    // overwriting it with the next write.
    if (DataFolder::setAside(path, QStringLiteral("unreadable")).isEmpty()) {
        m_keepsUnreadableFile = true;
        DebugLog::line(lcFoundation(),
                       QStringLiteral("user defaults: the unreadable file could not be moved aside"));
    }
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
    if (m_keepsUnreadableFile)
        return false;
    if (!PropertyList::writeFile(DataFolder::preferencesFile(), m_values))
        return false;
    m_dirty = false;
    return true;
}
