#include "PageScript.h"

#include "Wait.h"

#include "UI/WebView.h"

#include <QPointer>

#include <memory>
#include <optional>

qreal pageNumber(WebView *web, const QString &script, int timeoutMs)
{
    if (!web)
        return -1;
    // Shared with the callback, which may come after a wait that gave up.
    auto value = std::make_shared<std::optional<qreal>>();
    web->evaluateJavaScript(script, [value](const QVariant &result) { *value = result.toReal(); });
    if (!waitFor([&value] { return value->has_value(); }, timeoutMs))
        return -1;
    return **value;
}
