/*
 * Routes DebugLog output into lines while alive and clears the sink on destruction.
 */
#include "LogCapture.h"

#include "Foundation/DebugLog.h"

LogCapture::LogCapture()
{
    DebugLog::setSink([this](const QString &text) { lines << text; });
}

LogCapture::~LogCapture()
{
    DebugLog::setSink({});
}
