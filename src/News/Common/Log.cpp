#include "Log.h"

Q_LOGGING_CATEGORY(lcCommon, "newsclient.common", QtInfoMsg) // debug off unless a rule turns it on
