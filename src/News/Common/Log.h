#pragma once

#include "Foundation/DebugLog.h"

// The log area of the Common foundation ("newsclient.common"; see DebugLog).
Q_DECLARE_LOGGING_CATEGORY(lcCommon)
