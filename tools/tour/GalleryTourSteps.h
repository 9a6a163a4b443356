#pragma once

#include "TourStep.h"

// The picture screens: a set on its first and last picture, its related sets, the article picture
// viewer with one picture and the save grid of a cosplay album with two marks.
TourStep galleryFirstPictureStep();
TourStep galleryLastPictureStep();
TourStep galleryRelatedStep();
TourStep galleryViewerStep();
TourStep gallerySaveGridStep();
