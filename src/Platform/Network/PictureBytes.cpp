#include "PictureBytes.h"

#include <QtEndian>

#include <array>
#include <cstring>

#include <zlib.h>

Q_LOGGING_CATEGORY(lcPicture, "newsclient.picture", QtInfoMsg)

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

bool PictureBytes::isWholeGif(const QByteArray &bytes, qint64 maximumFramePixels)
{
    if (formatOf(bytes) != Format::Gif || bytes.size() < 13)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    const qint64 screen = qint64(qFromLittleEndian<quint16>(p + 6)) * qFromLittleEndian<quint16>(p + 8);
    const qint64 framePixels = std::min(maximumFramePixels, 4 * std::max<qint64>(1, screen));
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
            if (qint64(qFromLittleEndian<quint16>(p + i + 4)) * qFromLittleEndian<quint16>(p + i + 6) >
                framePixels)
                return false;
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

namespace {
struct PngHeader
{
    quint32 width = 0;
    quint32 height = 0;
    int bitsPerPixel = 0;
    bool interlaced = false;
};

// The header chunk (IHDR, the first one) of a PNG, when the format allows its values.
bool readPngHeader(const QByteArray &bytes, PngHeader &header)
{
    if (!bytes.startsWith(kPngSignature) || bytes.size() < 33)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData()) + 8;
    if (qFromBigEndian<quint32>(p) != 13 || std::memcmp(p + 4, "IHDR", 4) != 0)
        return false;
    header.width = qFromBigEndian<quint32>(p + 8);
    header.height = qFromBigEndian<quint32>(p + 12);
    const int depth = p[16];
    const int colour = p[17];
    int channels = 0;
    switch (colour) {
    case 0: // grey
    case 3: // palette
        channels = 1;
        break;
    case 2: // RGB
        channels = 3;
        break;
    case 4: // grey and alpha
        channels = 2;
        break;
    case 6: // RGBA
        channels = 4;
        break;
    default:
        return false;
    }
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
        return false;
    header.bitsPerPixel = channels * depth;
    header.interlaced = p[20] == 1;
    return header.width > 0 && header.height > 0 && header.width <= 0x7FFFFFFF &&
           header.height <= 0x7FFFFFFF && p[20] <= 1;
}

qint64 rowsBytes(qint64 width, qint64 height, int bitsPerPixel)
{
    if (width <= 0 || height <= 0)
        return 0;
    return height * ((width * bitsPerPixel + 7) / 8 + 1);
}
} // namespace

qint64 PictureBytes::pngImageDataSize(const QByteArray &bytes)
{
    PngHeader header;
    if (!readPngHeader(bytes, header))
        return -1;
    const qint64 w = header.width;
    const qint64 h = header.height;
    if (!header.interlaced)
        return rowsBytes(w, h, header.bitsPerPixel);
    // The seven passes of the interlaced picture: first column and row, then the steps between them.
    static constexpr int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    qint64 total = 0;
    for (const auto &pass : kPasses)
        total += rowsBytes((w - pass[0] + pass[2] - 1) / pass[2], (h - pass[1] + pass[3] - 1) / pass[3],
                           header.bitsPerPixel);
    return total;
}

bool PictureBytes::pngDataFits(const QByteArray &bytes, const std::atomic<bool> *stop, qint64 *inflated)
{
    const qint64 expected = pngImageDataSize(bytes);
    if (expected <= 0)
        return false;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    std::array<Bytef, 64 * 1024> scratch{};
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    qint64 made = 0;
    bool ended = false;
    bool fits = true;
    // The chunks were checked whole: walk them to the end chunk and inflate the image data ones.
    for (qsizetype i = kPngSignature.size(); fits && !ended && n - i >= 12;) {
        const qsizetype length = qFromBigEndian<quint32>(p + i);
        const uchar *type = p + i + 4;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            // The stream is fed in slices: zlib counts its input in 32-bit units.
            for (qsizetype fed = 0; fits && !ended && fed < length;) {
                const qsizetype slice = std::min<qsizetype>(length - fed, 1 << 20);
                stream.next_in = const_cast<Bytef *>(type + 4 + fed);
                stream.avail_in = uInt(slice);
                fed += slice;
                while (stream.avail_in > 0) {
                    if (stop && stop->load(std::memory_order_relaxed)) {
                        fits = false;
                        break;
                    }
                    stream.next_out = scratch.data();
                    stream.avail_out = uInt(scratch.size());
                    const int status = inflate(&stream, Z_NO_FLUSH);
                    const qint64 out = qint64(scratch.size() - stream.avail_out);
                    made += out;
                    if (inflated)
                        *inflated += out;
                    if (made > expected || (status != Z_OK && status != Z_STREAM_END)) {
                        fits = false;
                        break;
                    }
                    if (status == Z_STREAM_END) {
                        ended = true;
                        break;
                    }
                }
            }
        }
        i += 12 + length;
    }
    inflateEnd(&stream);
    return fits && ended && made == expected;
}

namespace {
QtMessageHandler &handlerBeforePictures()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

void routeNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QtMessageHandler previous = handlerBeforePictures();
    // Qt's image readers write their libraries' warnings (and refusals of a too large picture) under
    // "qt.gui.imageio" and its sub-categories. They go on as debug messages of lcPicture, handed to
    // the next handler directly: a message logged inside a handler would bypass every handler.
    if (type != QtFatalMsg && context.category && std::strncmp(context.category, "qt.gui.imageio", 14) == 0) {
        if (previous && lcPicture().isDebugEnabled()) {
            const QMessageLogContext routed(context.file, context.line, context.function,
                                            lcPicture().categoryName());
            previous(QtDebugMsg, routed, message);
        }
        return;
    }
    if (previous)
        previous(type, context, message);
}
} // namespace

void PictureBytes::routeDecoderNotes()
{
    static const bool routed = [] {
        handlerBeforePictures() = qInstallMessageHandler(routeNotes);
        return true;
    }();
    Q_UNUSED(routed)
}
