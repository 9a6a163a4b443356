#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// XML property lists (through libplist). Values map to QVariant as: dictionary <-> QVariantMap,
// array <-> QVariantList, string <-> QString, integer <-> qlonglong, real <-> double,
// boolean <-> bool, date <-> QDateTime, data <-> QByteArray. Other QVariant types are written as
// their string form.
namespace PropertyList {

QByteArray toXml(const QVariant &value);
// An invalid QVariant when the bytes are not a property list.
QVariant fromData(const QByteArray &bytes);

// Reads a property-list file; an invalid QVariant when missing or unreadable.
QVariant readFile(const QString &path);
// Writes atomically with mode 0600.
bool writeFile(const QString &path, const QVariant &value);

} // namespace PropertyList
