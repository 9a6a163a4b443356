/*
 * Writes a JSON object as text after the same writeError check the array writer uses; a number
 * JSON cannot hold gives the logged "{}".
 */
#include "NSDictionary+JSON.h"

#include "NSArray+JSON.h"

#include "Common/Log.h"

#include <QJsonDocument>

namespace Json {

QString jsonStringWithPrettyPrint(const QJsonObject &object, bool prettyPrint)
{
    const QString error = writeError(object);
    if (!error.isEmpty()) {
        DebugLog::line(lcCommon(), QStringLiteral("NSDictionary+JSON error: %1").arg(error));
        return QStringLiteral("{}");
    }
    return QString::fromUtf8(
        QJsonDocument(object).toJson(prettyPrint ? QJsonDocument::Indented : QJsonDocument::Compact));
}

} // namespace Json
