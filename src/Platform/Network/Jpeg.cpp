#include "Jpeg.h"

#include "PictureBytes.h"

#include <QColorSpace>
#include <QHash>

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace {
bool isRestartMarker(uchar marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

// Start-of-frame markers: 0xC0 to 0xCF but for the table and extension markers among them.
bool isFrameMarker(uchar marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isProgressiveFrame(uchar marker)
{
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

// What the scans of a picture have coded so far, per component of its frame.
class Coverage
{
public:
    void frame(uchar marker, const uchar *segment, qsizetype length)
    {
        // length counts the two length bytes: precision, height, width, count, then 3 bytes a component.
        if (length < 8)
            return;
        m_seenFrame = true;
        m_progressive = isProgressiveFrame(marker);
        const int count = segment[7];
        for (int c = 0; c < count && 8 + 3 * c < length; ++c)
            m_coded.insert(segment[8 + 3 * c], 0);
    }
    void scan(const uchar *segment, qsizetype length)
    {
        // count, then 2 bytes a component, then Ss, Se and Ah/Al.
        if (length < 3)
            return;
        const int count = segment[2];
        if (length < 6 + 2 * count)
            return;
        const int first = segment[3 + 2 * count];
        const int last = segment[4 + 2 * count];
        const int low = segment[5 + 2 * count] & 0x0F;
        for (int c = 0; c < count; ++c) {
            auto found = m_coded.find(segment[3 + 2 * c]);
            if (found == m_coded.end())
                continue;
            if (!m_progressive) {
                *found = ~quint64(0);
            } else if (low == 0) {
                // A progressive scan that brings coefficients first..last to their last bit.
                for (int k = first; k <= last && k < 64; ++k)
                    *found |= quint64(1) << k;
            }
        }
    }
    bool complete() const
    {
        if (!m_seenFrame || m_coded.isEmpty())
            return false;
        for (quint64 coded : m_coded)
            if (coded != ~quint64(0))
                return false;
        return true;
    }

private:
    bool m_seenFrame = false;
    bool m_progressive = false;
    QHash<int, quint64> m_coded; // component id -> coefficients coded to their last bit
};
} // namespace

bool Jpeg::isWhole(const QByteArray &bytes)
{
    // Walks the segments from the start-of-image marker to the end-of-image marker: a segment's
    // length is skipped, the coded data after a start-of-scan runs to the next marker (0xFF 0x00 is a
    // data byte, restart markers belong to the data). Bytes after the end-of-image marker (an appended
    // video, padding) do not matter; data that stops before it is a cut-off picture, and so is a
    // picture whose scans end before every component (every coefficient of a progressive picture) is
    // coded: one cut between two scans and closed with an end-of-image marker.
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return false;
    Coverage coverage;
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
            return coverage.complete();
        if (marker == 0x00 || marker == 0x01 || isRestartMarker(marker))
            continue; // no length follows
        if (n - i < 2)
            return false;
        const qsizetype length = (qsizetype(p[i]) << 8) | p[i + 1];
        if (length < 2 || n - i < length)
            return false;
        if (isFrameMarker(marker))
            coverage.frame(marker, p + i, length);
        else if (marker == 0xDA)
            coverage.scan(p + i, length);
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

namespace {
// The orientation tag (0x0112) of the first image directory of an EXIF segment's payload, or 1.
int exifOrientation(const uchar *p, qsizetype n)
{
    if (n < 14 || std::memcmp(p, "Exif\0\0", 6) != 0)
        return 1;
    p += 6;
    n -= 6;
    const bool little = p[0] == 'I' && p[1] == 'I';
    if (!little && !(p[0] == 'M' && p[1] == 'M'))
        return 1;
    const auto u16 = [&](qsizetype at) -> quint32 {
        return little ? quint32(p[at] | (p[at + 1] << 8)) : quint32((p[at] << 8) | p[at + 1]);
    };
    const auto u32 = [&](qsizetype at) -> quint32 {
        return little ? u16(at) | (u16(at + 2) << 16) : (u16(at) << 16) | u16(at + 2);
    };
    const quint32 directory = u32(4);
    if (directory < 8 || qint64(directory) + 2 > n)
        return 1;
    const quint32 count = u16(directory);
    for (quint32 e = 0; e < count; ++e) {
        const qint64 at = qint64(directory) + 2 + 12 * qint64(e);
        if (at + 12 > n)
            return 1;
        if (u16(at) == 0x0112 && u16(at + 2) == 3) {
            const quint32 value = u16(at + 8);
            return value >= 1 && value <= 8 ? int(value) : 1;
        }
    }
    return 1;
}

QImageIOHandler::Transformations transformationOf(int orientation)
{
    switch (orientation) {
    case 2:
        return QImageIOHandler::TransformationMirror;
    case 3:
        return QImageIOHandler::TransformationRotate180;
    case 4:
        return QImageIOHandler::TransformationFlip;
    case 5:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
        return QImageIOHandler::TransformationRotate90;
    case 7:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
        return QImageIOHandler::TransformationRotate270;
    default:
        return QImageIOHandler::TransformationNone;
    }
}
} // namespace

Jpeg::Header Jpeg::readHeader(const QByteArray &bytes)
{
    Header header;
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return header;
    bool orientationSeen = false;
    qsizetype i = 2;
    while (i < n) {
        while (i < n && p[i] != 0xFF)
            ++i;
        while (i < n && p[i] == 0xFF)
            ++i;
        if (i >= n)
            break;
        const uchar marker = p[i++];
        if (marker == 0xDA || marker == 0xD9)
            break; // the first scan, or the end: the header is over
        if (marker == 0x00 || marker == 0x01 || isRestartMarker(marker))
            continue;
        if (n - i < 2)
            break;
        const qsizetype length = (qsizetype(p[i]) << 8) | p[i + 1];
        if (length < 2 || n - i < length)
            break;
        if (isFrameMarker(marker) && length >= 8 && !header.size.isValid()) {
            const int height = (p[i + 3] << 8) | p[i + 4];
            const int width = (p[i + 5] << 8) | p[i + 6];
            if (width > 0 && height > 0)
                header.size = QSize(width, height);
        } else if (marker == 0xE1 && !orientationSeen && length >= 8 &&
                   std::memcmp(p + i + 2, "Exif", 4) == 0) {
            orientationSeen = true;
            header.transformation = transformationOf(exifOrientation(p + i + 2, length - 2));
        }
        i += length;
    }
    return header;
}

namespace {
// The library's error handler: errors leave the decoding through the jump; so do warnings about the
// coded data (it ran short or out of step: the library would go on and paint the rest grey), while
// warnings about metadata and stray bytes between segments are let through.
struct Errors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void leave(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Errors *>(info->err)->jump, 1);
}

// A warning of the library goes to the picture category's debug log: a healthy run writes nothing.
void noteWarning(j_common_ptr info)
{
    if (!lcPicture().isDebugEnabled())
        return;
    char text[JMSG_LENGTH_MAX] = {};
    info->err->format_message(info, text);
    qCDebug(lcPicture, "libjpeg: %s", text);
}

void onMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace messages
    noteWarning(info);
    switch (info->err->msg_code) {
    case JWRN_ADOBE_XFORM:
    case JWRN_BOGUS_ICC:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_JFIF_MAJOR:
        return; // metadata, or stray bytes between segments: the coded data is all there
    default:
        leave(info); // coded data that ran short, or out of step
    }
}

void quiet(j_common_ptr) {}

// The library's progress hook, called at every row it reads or writes: a stop, or a scan past the
// bound, leaves the decoding.
struct DecodeControl
{
    jpeg_progress_mgr manager; // first: the library's pointer is this object's
    Jpeg::Work *work = nullptr;
};

void onProgress(j_common_ptr info)
{
    Jpeg::Work &work = *reinterpret_cast<DecodeControl *>(info->progress)->work;
    const int scans = reinterpret_cast<j_decompress_ptr>(info)->input_scan_number;
    work.scans = std::max(work.scans, scans);
    if ((work.stop && work.stop->load(std::memory_order_relaxed)) ||
        (work.maximumScans > 0 && scans > work.maximumScans))
        leave(info);
}

// Where a decoding puts its pixels; image null: the decoding only reads every coded bit, at an
// eighth of the size.
struct DecodeTarget
{
    QImage *image = nullptr;
    QSize size;
    long memoryLimit = 0;
    JOCTET *icc = nullptr;
    unsigned int iccLength = 0;
};

bool allocate(DecodeTarget &target, JDIMENSION width, JDIMENSION height, J_COLOR_SPACE space)
{
    const QImage::Format format = space == JCS_GRAYSCALE ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    const qint64 bytes = qint64(width) * qint64(height) * (format == QImage::Format_Grayscale8 ? 1 : 4);
    if (width == 0 || height == 0 || bytes > target.memoryLimit)
        return false;
    *target.image = QImage(int(width), int(height), format);
    return !target.image->isNull();
}

// Kept free of objects with destructors: the library's errors jump out of it.
bool decodeInto(jpeg_decompress_struct &info, Errors &errors, const QByteArray &bytes, DecodeTarget &target)
{
    if (setjmp(errors.jump))
        return false;
    info.mem->max_memory_to_use = target.memoryLimit;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    if (target.image)
        jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF); // the ICC profile
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    J_COLOR_SPACE space = info.out_color_space;
    if (!target.image) {
        // An eighth of the size: every coded bit is still read, little is painted.
        info.scale_num = 1;
        info.scale_denom = 8;
        info.dct_method = JDCT_IFAST;
        info.do_fancy_upsampling = FALSE;
        info.do_block_smoothing = FALSE;
    } else {
        if (!jpeg_read_icc_profile(&info, &target.icc, &target.iccLength))
            target.icc = nullptr;
        // The smallest eighth of the size that is still at least as large as the size asked for.
        info.scale_denom = 8;
        info.scale_num = 8;
        if (target.size.isValid()) {
            for (unsigned int num = 1; num < 8; ++num) {
                if ((qint64(info.image_width) * num + 7) / 8 >= target.size.width() &&
                    (qint64(info.image_height) * num + 7) / 8 >= target.size.height()) {
                    info.scale_num = num;
                    break;
                }
            }
        }
        if (info.jpeg_color_space == JCS_GRAYSCALE)
            space = JCS_GRAYSCALE;
        else if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
            space = JCS_CMYK;
        else
            space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
        info.out_color_space = space;
    }
    if (!jpeg_start_decompress(&info))
        return false;
    if (target.image && !allocate(target, info.output_width, info.output_height, space))
        return false;
    const JDIMENSION stride = info.output_width * JDIMENSION(info.output_components);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, stride, 1);
    const bool direct = target.image && space != JCS_CMYK;
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        JSAMPROW into = direct ? target.image->scanLine(y) : row[0];
        if (jpeg_read_scanlines(&info, &into, 1) != 1)
            return false;
        if (target.image && space == JCS_CMYK) {
            // Inverted CMYK, as the usual writers store it.
            const uchar *in = row[0];
            auto *out = reinterpret_cast<QRgb *>(target.image->scanLine(y));
            for (JDIMENSION x = 0; x < info.output_width; ++x, in += 4)
                out[x] = qRgb(in[3] * in[0] / 255, in[3] * in[1] / 255, in[3] * in[2] / 255);
        }
    }
    return jpeg_finish_decompress(&info) == TRUE;
}

bool runDecoder(const QByteArray &bytes, DecodeTarget &target, Jpeg::Work *work)
{
    if (bytes.isEmpty())
        return false;
    jpeg_decompress_struct info{};
    Errors errors{};
    DecodeControl control{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leave;
    errors.manager.emit_message = onMessage;
    errors.manager.output_message = quiet;
    jpeg_create_decompress(&info);
    if (work) {
        control.manager.progress_monitor = onProgress;
        control.work = work;
        info.progress = &control.manager;
    }
    const bool whole = decodeInto(info, errors, bytes, target);
    jpeg_destroy_decompress(&info);
    return whole;
}
} // namespace

bool Jpeg::decodesWhole(const QByteArray &bytes, long memoryLimitBytes)
{
    DecodeTarget target;
    target.memoryLimit = memoryLimitBytes;
    Work work;
    return runDecoder(bytes, target, &work);
}

QImage Jpeg::decode(const QByteArray &bytes, const QSize &size, long memoryLimitBytes, Work &work)
{
    QImage image;
    DecodeTarget target;
    target.image = &image;
    target.size = size;
    target.memoryLimit = memoryLimitBytes;
    const bool whole = runDecoder(bytes, target, &work);
    if (target.icc) {
        if (whole) {
            const QColorSpace space = QColorSpace::fromIccProfile(
                QByteArray(reinterpret_cast<const char *>(target.icc), qsizetype(target.iccLength)));
            if (space.isValid())
                image.setColorSpace(space);
        }
        std::free(target.icc);
    }
    if (!whole || image.isNull())
        return {};
    if (size.isValid() && !size.isEmpty() && image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}
