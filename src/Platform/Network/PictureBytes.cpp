#include "PictureBytes.h"

#include <QtEndian>

#include <array>

namespace {
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

bool startsWith(const QByteArray &bytes, const char *prefix, qsizetype length)
{
    return bytes.size() >= length && std::equal(prefix, prefix + length, bytes.constData());
}

// The CRC-32 of PNG chunks (polynomial 0xEDB88320).
quint32 crc32(const uchar *data, qsizetype length)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> entries{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < length; ++i)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Skips a chain of GIF data sub-blocks (a length byte, then that many bytes, up to a length of 0).
// Returns the index after the terminator, or -1 when the chain runs past the end.
qsizetype skipSubBlocks(const uchar *p, qsizetype n, qsizetype i)
{
    while (i < n) {
        const qsizetype length = p[i++];
        if (length == 0)
            return i;
        if (n - i < length)
            return -1;
        i += length;
    }
    return -1;
}
} // namespace

PictureBytes::Format PictureBytes::formatOf(const QByteArray &bytes)
{
    if (startsWith(bytes, "\xff\xd8\xff", 3))
        return Format::Jpeg;
    if (bytes.startsWith(kPngSignature))
        return Format::Png;
    if (startsWith(bytes, "GIF87a", 6) || startsWith(bytes, "GIF89a", 6))
        return Format::Gif;
    return Format::None;
}

QByteArray PictureBytes::readerFormat(Format format)
{
    switch (format) {
    case Format::Jpeg:
        return QByteArrayLiteral("jpeg");
    case Format::Png:
        return QByteArrayLiteral("png");
    case Format::Gif:
        return QByteArrayLiteral("gif");
    case Format::None:
        break;
    }
    return {};
}

bool PictureBytes::isWholePng(const QByteArray &bytes)
{
    if (!bytes.startsWith(kPngSignature))
        return false;
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = kPngSignature.size();
    bool first = true;
    bool sawData = false;
    while (n - i >= 12) {
        const qsizetype length = qFromBigEndian<quint32>(p + i);
        if (length > 0x7FFFFFFF || n - i - 12 < length)
            return false;
        const uchar *type = p + i + 4;
        const quint32 stored = qFromBigEndian<quint32>(p + i + 8 + length);
        if (crc32(type, length + 4) != stored)
            return false;
        const auto is = [type](const char *name) { return std::equal(name, name + 4, type); };
        if (first != is("IHDR"))
            return false;
        first = false;
        if (is("IDAT"))
            sawData = true;
        if (is("IEND"))
            return sawData; // bytes after the end chunk do not matter
        i += 12 + length;
    }
    return false;
}

bool PictureBytes::isWholeGif(const QByteArray &bytes)
{
    if (formatOf(bytes) != Format::Gif || bytes.size() < 13)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    // The screen descriptor, and the global colour table it announces.
    qsizetype i = 13;
    if (p[10] & 0x80)
        i += 3 * (qsizetype(1) << ((p[10] & 0x07) + 1));
    bool sawFrame = false;
    while (i < n) {
        const uchar introducer = p[i++];
        if (introducer == 0x3B) // the trailer
            return sawFrame;
        if (introducer == 0x00)
            continue;             // padding between blocks, which decoders pass over
        if (introducer == 0x21) { // an extension: its label, then its sub-blocks
            if (i >= n)
                return false;
            i = skipSubBlocks(p, n, i + 1);
        } else if (introducer == 0x2C) { // a frame: its descriptor, colour table, code size and data
            if (n - i < 9)
                return false;
            const uchar flags = p[i + 8];
            i += 9;
            if (flags & 0x80)
                i += 3 * (qsizetype(1) << ((flags & 0x07) + 1));
            if (i >= n)
                return false;
            i = skipSubBlocks(p, n, i + 1);
            sawFrame = true;
        } else {
            return false;
        }
        if (i < 0)
            return false;
    }
    return false;
}
