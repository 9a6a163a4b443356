#pragma once

#include "TourStep.h"

// The app list, pushed on the 更多 tab (no screen of the client leads to it yet).
TourStep appListStep();
