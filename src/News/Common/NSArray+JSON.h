#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

// JSON text of arrays and dictionaries (see also NSDictionary+JSON.h; the lenient reads are in
// Foundation/Json.h).
namespace Json {

// The array as JSON text, indented when prettyPrint is set. When JSON text cannot hold the array
// (a NaN or infinite number anywhere inside) the debug log gets "NSArray+JSON error: <reason>" and
// the answer is "[]".
QString jsonStringWithPrettyPrint(const QJsonArray &array, bool prettyPrint);

// Why JSON text cannot hold the value, or an empty text when it can. Qt would write a NaN or
// infinite number as null; here that is an error, as a JSON writer reports it.
QString writeError(const QJsonValue &value);

} // namespace Json
