#pragma once

#include <QString>

class WebView;

// Runs script in the page shown by web and waits for its value, read as a number: -1 when no value
// comes within timeoutMs (the engine's first start can be slow on a loaded machine).
qreal pageNumber(WebView *web, const QString &script, int timeoutMs = 30000);
