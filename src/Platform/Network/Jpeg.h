#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>

#include <atomic>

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

// What a JPEG's segments before its first scan say: the frame's size (invalid when no frame header
// is found) and how its orientation tag (EXIF, 1 to 8) turns it to be shown. Read by walking the
// segments, without the JPEG library (which writes warnings of its own): the bytes may be the
// picture's first part only.
struct Header
{
    QSize size;
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone;
};
Header readHeader(const QByteArray &bytes);

// The bounds of one decoding and the work it did.
struct Work
{
    // Set from any thread: the decoding stops at its next row.
    const std::atomic<bool> *stop = nullptr;
    // Scans the decoder may read: each one costs a pass over every block of the picture, and a
    // progressive picture may repeat scans without end. More is a refusal.
    int maximumScans = 100;
    // Out: the scans read.
    int scans = 0;
};

// Decodes JPEG bytes in one pass to size (the picture's own size or smaller: the library scales by
// eighths to the nearest size at least as large, the rest is smooth scaling), with the checks of
// decodesWhole(): coded data that runs short or out of step, a need of more than memoryLimitBytes,
// more scans than work.maximumScans or a stop is a null image. The orientation tag is not applied.
// Grey pictures decode to Grayscale8, the others to RGB32 (CMYK ones as inverted CMYK), with the
// colour space of their ICC profile.
QImage decode(const QByteArray &bytes, const QSize &size, long memoryLimitBytes, Work &work);
} // namespace Jpeg
