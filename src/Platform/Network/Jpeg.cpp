#include "Jpeg.h"

#include <cstring>

namespace {
bool isRestartMarker(uchar marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}
} // namespace

bool Jpeg::isWhole(const QByteArray &bytes)
{
    // Walks the segments from the start-of-image marker to the end-of-image marker: a segment's
    // length is skipped, the coded data after a start-of-scan runs to the next marker (0xFF 0x00 is a
    // data byte, restart markers belong to the data). Bytes after the end-of-image marker (an appended
    // video, padding) do not matter; data that stops before it is a cut-off picture.
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return false;
    qsizetype i = 2;
    while (i < n) {
        // Up to the next marker (the decoder skips stray bytes between segments as well).
        while (i < n && p[i] != 0xFF)
            ++i;
        while (i < n && p[i] == 0xFF)
            ++i;
        if (i >= n)
            return false;
        const uchar marker = p[i++];
        if (marker == 0xD9)
            return true;
        if (marker == 0x00 || marker == 0x01 || isRestartMarker(marker))
            continue; // no length follows
        if (n - i < 2)
            return false;
        const qsizetype length = (qsizetype(p[i]) << 8) | p[i + 1];
        if (length < 2 || n - i < length)
            return false;
        i += length;
        if (marker != 0xDA)
            continue;
        for (;;) {
            const auto *next = static_cast<const uchar *>(std::memchr(p + i, 0xFF, size_t(n - i)));
            if (!next)
                return false;
            qsizetype j = next - p + 1;
            while (j < n && p[j] == 0xFF)
                ++j;
            if (j >= n)
                return false;
            if (p[j] != 0x00 && !isRestartMarker(p[j])) {
                i = j - 1; // the marker that ends the coded data
                break;
            }
            i = j + 1;
        }
    }
    return false;
}
