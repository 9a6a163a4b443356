#pragma once

#include <QByteArray>

namespace Jpeg {
// Whether JPEG bytes run from their start-of-image to their end-of-image marker. The JPEG decoder
// itself accepts a cut-off picture and paints its missing part grey, so the image loader checks this
// before decoding.
bool isWhole(const QByteArray &bytes);
} // namespace Jpeg
