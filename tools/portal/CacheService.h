#pragma once

#include "Portal.h"

class SampleData;
class PictureFactory;

// The cache service: the channel list, the launch image, article pages and picture sets, and the
// sample pictures ("/pic/<width>x<height>/<name>.jpg" or ".png").
class CacheService
{
public:
    CacheService(const SampleData &data, PictureFactory &pictures);

    Portal::Reply handle(const Portal::Request &request);

private:
    Portal::Reply picture(const Portal::Request &request);

    const SampleData &m_data;
    PictureFactory &m_pictures;
};
