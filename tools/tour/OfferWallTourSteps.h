#pragma once

#include "TourStep.h"

// The earn-points screen (no screen leads to it yet: it is opened by name) with the tasks of both
// offer walls, one task's card, and the ring progress view at 0, 40 and 100 percent.
TourStep offerWallsStep();
TourStep offerWallTaskCardStep();
TourStep ringsStep();
