#include "NSDictionary+JSON.h"

#include "NSArray+JSON.h"

#include "Foundation/DebugLog.h"

#include <QJsonDocument>

namespace JSON {

QString jsonStringWithPrettyPrint(const QJsonObject &object, bool prettyPrint)
{
    const QString error = writeError(object);
    if (!error.isEmpty()) {
        DebugLog::line(QStringLiteral("NSDictionary+JSON error: %1").arg(error));
        return QStringLiteral("{}");
    }
    return QString::fromUtf8(
        QJsonDocument(object).toJson(prettyPrint ? QJsonDocument::Indented : QJsonDocument::Compact));
}

} // namespace JSON
