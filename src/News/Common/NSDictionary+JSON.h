#pragma once

#include <QJsonObject>
#include <QString>

// JSON text of arrays and dictionaries (see also NSArray+JSON.h).
namespace Json {

// The object as JSON text, indented when prettyPrint is set. When JSON text cannot hold the object
// (a NaN or infinite number anywhere inside) the debug log gets "NSDictionary+JSON error: <reason>"
// and the answer is "{}".
QString jsonStringWithPrettyPrint(const QJsonObject &object, bool prettyPrint);

} // namespace Json
