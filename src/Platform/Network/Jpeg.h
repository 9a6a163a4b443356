#pragma once

#include <QByteArray>

namespace Jpeg {
// Whether JPEG bytes run from their start-of-image to their end-of-image marker, and their scans code
// every component of the frame (and, in a progressive picture, every coefficient to its last bit).
// The JPEG decoder itself accepts a cut-off picture and paints its missing part grey, so the image
// loader checks this before decoding.
bool isWhole(const QByteArray &bytes);

// Whether the coded data of every scan decodes without running short or out of step: a picture cut
// inside a scan and closed with an end-of-image marker passes isWhole() but not this. Decodes the
// picture at an eighth of its size with the JPEG library, which reports such damage only as a
// warning; memoryLimitBytes bounds what that decoding may allocate (a larger need is a refusal).
bool decodesWhole(const QByteArray &bytes, long memoryLimitBytes);
} // namespace Jpeg
