#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// XML property lists. Values map to QVariant as: dictionary <-> QVariantMap, array <-> QVariantList,
// string <-> QString, integer <-> qlonglong (qulonglong above the signed 64-bit range),
// real <-> double, boolean <-> bool, date <-> QDateTime (whole seconds, any year 1-9999),
// data <-> QByteArray. Other QVariant types are written as their string form. Characters XML 1.0 has no
// form for (control characters but tab and line breaks, U+FFFE, U+FFFF, lone surrogate halves) are
// written as U+FFFD, so that one odd string never makes a whole file unreadable.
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
// The bytes toXml() would give, counted without writing them.
qint64 xmlSize(const QVariant &value);
// The same in parts, for a writer that keeps a dictionary's size up to date as its entries change: the
// bytes one entry (key and value) adds to a dictionary at the top of a file, and the bytes of the whole
// file given the sum of its entries' bytes.
qint64 dictionaryEntrySize(const QString &key, const QVariant &value);
qint64 dictionarySize(qint64 entryBytes, bool empty);
// How many containers deep the value nests (0 for a value that holds none).
int nesting(const QVariant &value);
// An invalid QVariant when the bytes are not an XML property list.
QVariant fromData(const QByteArray &bytes);

// Reads a property-list file (a regular file only; opening never blocks); an invalid QVariant when
// missing or unreadable.
QVariant readFile(const QString &path);
// Writes atomically with mode 0600. Never writes a file that readFile() would refuse: false, and the
// file stays as it was, when the value nests deeper than kMaxDepth or its XML is over kMaxFileBytes.
bool writeFile(const QString &path, const QVariant &value);

} // namespace PropertyList
