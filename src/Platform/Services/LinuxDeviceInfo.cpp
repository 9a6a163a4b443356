/*
 * Answers device questions from QSysInfo and uname, and keeps two random identifiers, one per key,
 * in a single JSON object in the data folder. identifier reads the file and returns the stored
 * value for its key. When the key has no value, it makes one, adds it to the object and rewrites
 * the whole object atomically, so the other key's value is kept.
 */
#include "LinuxDeviceInfo.h"

#include "Foundation/DataFolder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QUuid>

#include <sys/utsname.h>

namespace {
QString idsFile()
{
    return DataFolder::filePath(DataFolder::ClientFile::DeviceIdentifiers);
}

QString newIdentifier(const QString &key)
{
    // The vendor key gets an uppercase UUID of 36 characters without braces.
    if (key == QLatin1String("vendor"))
        return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QByteArray bytes(20, Qt::Uninitialized);
    // Five random 32-bit words fill the 20 bytes, which become 40 hex characters.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 5);
    return QString::fromLatin1(bytes.toHex());
}
} // namespace

QString LinuxDeviceInfo::model() const
{
    return QStringLiteral("Linux");
}

QString LinuxDeviceInfo::systemName() const
{
    return QSysInfo::productType();
}

QString LinuxDeviceInfo::systemVersion() const
{
    return QSysInfo::productVersion();
}

QString LinuxDeviceInfo::hardwareName() const
{
    struct utsname names
    {
    };
    // When uname fails, Qt's CPU architecture name is returned instead.
    if (::uname(&names) != 0)
        return QSysInfo::currentCpuArchitecture();
    return QString::fromUtf8(names.machine);
}

QString LinuxDeviceInfo::vendorIdentifier() const
{
    return identifier(QStringLiteral("vendor"));
}

QString LinuxDeviceInfo::deviceIdentifier() const
{
    return identifier(QStringLiteral("device"));
}

QString LinuxDeviceInfo::identifier(const QString &key)
{
    QJsonObject ids;
    QByteArray stored;
    // Unreadable, too large or not a file: made anew.
    if (DataFolder::readRegularFile(idsFile(), 4096, stored) == DataFolder::ReadStatus::Read)
        ids = QJsonDocument::fromJson(stored).object();
    const QString known = ids.value(key).toString();
    if (!known.isEmpty())
        return known;
    const QString made = newIdentifier(key);
    ids.insert(key, made);
    DataFolder::writeFileAtomically(idsFile(), QJsonDocument(ids).toJson(QJsonDocument::Compact));
    return made;
}
