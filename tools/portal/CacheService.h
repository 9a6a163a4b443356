#pragma once

#include "Portal.h"

class SampleData;
class PictureFactory;

// The cache service: the channel list, the launch image, article pages and picture sets, and the
// sample pictures ("/pic/<width>x<height>/<name>.jpg", ".png" or ".gif") and the pictures that
// test a client's failure handling ("/pic/special/<name>", see specialPicture()).
class CacheService
{
public:
    CacheService(const SampleData &data, PictureFactory &pictures);

    // Milliseconds before "/pic/special/slow.jpg" is answered.
    static constexpr int kSlowPictureMs = 1500;

    Portal::Reply handle(const Portal::Request &request);

private:
    Portal::Reply picture(const Portal::Request &request);
    // The player pages of video items and the clip they play.
    Portal::Reply video(const Portal::Request &request) const;
    // slow.jpg (answered after kSlowPictureMs), fail.jpg (status 500), truncated.png and truncated.jpg
    // (a PNG and a JPEG cut in half), huge.png (a small PNG declaring 100000 x 100000 pixels),
    // notapicture.jpg (an HTML page labelled image/jpeg).
    Portal::Reply specialPicture(const QString &name);
    static QByteArray mimeType(const QString &format);

    const SampleData &m_data;
    PictureFactory &m_pictures;
};
