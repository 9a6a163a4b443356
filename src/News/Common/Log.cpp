#include "Log.h"

Q_LOGGING_CATEGORY(lcCommon, "newsclient.common")
