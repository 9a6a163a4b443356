#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// XML property lists. Values map to QVariant as: dictionary <-> QVariantMap, array <-> QVariantList,
// string <-> QString, integer <-> qlonglong (qulonglong above the signed 64-bit range),
// real <-> double, boolean <-> bool, date <-> QDateTime (whole seconds, any year 1-9999),
// data <-> QByteArray. Other QVariant types are written as their string form.
//
// Reading and writing are our own (QXmlStreamReader, no recursion while reading), so 64-bit
// integers and dates far from today come back exactly as they were written, and a file nested
// deeper than kMaxDepth levels is unreadable instead of exhausting the stack.
namespace PropertyList {

// Containers nested deeper than this make a file unreadable.
constexpr int kMaxDepth = 512;
// Property-list files larger than this are not read.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

QByteArray toXml(const QVariant &value);
// An invalid QVariant when the bytes are not an XML property list.
QVariant fromData(const QByteArray &bytes);

// Reads a property-list file (a regular file only; opening never blocks); an invalid QVariant when
// missing or unreadable.
QVariant readFile(const QString &path);
// Writes atomically with mode 0600.
bool writeFile(const QString &path, const QVariant &value);

} // namespace PropertyList
