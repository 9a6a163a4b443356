/*
 * Draws each picture from a seed built from its name, so the same name, size, format and style
 * give the same bytes across runs. The result is cached under a key made of all four. paintScene
 * and paintAvatar take every random value from one Dice, so the order of their range() calls fixes
 * the picture. JPEG and PNG go through QImage::save, and GIF through encodeGif. pngDeclaringSize
 * separately patches the header of a tiny real PNG and recomputes that chunk's CRC.
 */
#include "PictureFactory.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// FNV-1a, so that the same name gives the same picture in every run (qHash is seeded).
quint32 hashName(const QString &name)
{
    quint32 hash = 2166136261u;
    for (const char byte : name.toUtf8()) {
        hash ^= static_cast<quint8>(byte);
        hash *= 16777619u;
    }
    return hash;
}

class Dice
{
public:
    // A 32-bit xorshift generator. A zero state would stay zero forever, because every shift and
    // xor of 0 is 0, so a zero seed is replaced by 1.
    explicit Dice(quint32 seed) : m_state(seed ? seed : 1u) {}
    quint32 next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    int range(int low, int high)
    {
        // Both ends are included, so range(0, 359) can give 360 values; high must not be below
        // low.
        return low + static_cast<int>(next() % static_cast<quint32>(high - low + 1));
    }

private:
    quint32 m_state;
};

void paintScene(QPainter &painter, int width, int height, Dice &dice)
{
    // The top of the sky uses the hue; the bottom is shifted 40 degrees and darker.
    const int hue = dice.range(0, 359);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor::fromHsv(hue, 150, 235));
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 190, 120));
    painter.fillRect(0, 0, width, height, sky);

    painter.setPen(Qt::NoPen);
    const int circles = dice.range(3, 6);
    for (int i = 0; i < circles; ++i) {
        QColor color = QColor::fromHsv((hue + dice.range(60, 300)) % 360, 120, 250);
        color.setAlpha(dice.range(60, 150));
        painter.setBrush(color);
        // Since sizes are clamped to at least 8, the smallest picture gives range(4, 6), so low
        // never exceeds high. Circle centres stay in the upper two thirds.
        const int radius =
            dice.range(std::max(4, std::min(width, height) / 12), std::max(6, std::min(width, height) / 3));
        painter.drawEllipse(QPoint(dice.range(0, width), dice.range(0, height * 2 / 3)), radius, radius);
    }

    QPainterPath hills;
    hills.moveTo(0, height);
    const int steps = 6;
    // Seven points at x = 0, width/6, ..., width (0, 20, ..., 120 for width 120), each raised
    // between height/8 and height/2 above the bottom. The path closes along the bottom edge.
    for (int i = 0; i <= steps; ++i)
        hills.lineTo(width * i / steps, height - dice.range(height / 8, height / 2));
    hills.lineTo(width, height);
    hills.closeSubpath();
    painter.setBrush(QColor::fromHsv((hue + 180) % 360, 110, 70, 220));
    painter.drawPath(hills);
}

// A light background, a head circle at 38% of the height with a radius of 20% of the shorter side,
// and shoulders centred on the bottom edge, so their lower half falls outside the image.
void paintAvatar(QPainter &painter, int width, int height, Dice &dice)
{
    const int hue = dice.range(0, 359);
    painter.fillRect(0, 0, width, height, QColor::fromHsv(hue, 60, 240));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((hue + 180) % 360, 140, 160));
    const int size = std::min(width, height);
    painter.drawEllipse(QPointF(width / 2.0, height * 0.38), size * 0.2, size * 0.2);
    painter.drawEllipse(QPointF(width / 2.0, height * 1.0), size * 0.42, size * 0.36);
}

// A GIF of the image in a 3-3-2 colour palette. The LZW stream sends one 9-bit code per pixel and a
// clear code before the table would need 10-bit codes, which every decoder reads.
QByteArray encodeGif(const QImage &source)
{
    // RGB32 lets each scanline be read directly as QRgb values.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    QByteArray out("GIF89a");
    auto word = [&out](int value) {
        out.append(char(value & 0xff));
        out.append(char((value >> 8) & 0xff));
    };
    word(width);
    word(height);
    out.append(char(0xf7)); // global colour table of 256 entries
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 256; ++i) {
        // Entry i is RRRGGGBB, with each field scaled to 0..255; for entry 204 that gives (218,
        // 109, 0).
        out.append(char(((i >> 5) & 7) * 255 / 7));
        out.append(char(((i >> 2) & 7) * 255 / 7));
        out.append(char((i & 3) * 255 / 3));
    }
    // One image descriptor covering the whole image at 0,0, with no local colour table and no
    // interlace.
    out.append(',');
    word(0);
    word(0);
    word(width);
    word(height);
    out.append(char(0));
    out.append(char(8)); // minimum code size

    QByteArray codes;
    quint32 bits = 0;
    int bitCount = 0;
    // Codes are packed least significant bit first. After each flush fewer than 8 bits remain, so
    // bits never holds more than 16 significant bits.
    auto emitCode = [&](int code) {
        bits |= quint32(code) << bitCount;
        bitCount += 9;
        while (bitCount >= 8) {
            codes.append(char(bits & 0xff));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    const int clear = 256;
    const int end = 257;
    int sinceClear = 0;
    emitCode(clear);
    for (int y = 0; y < height; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // After a clear the table holds 258 entries. 250 codes add at most 249 more, giving
            // 507, which stays below 512, where a decoder would move to 10-bit codes.
            if (sinceClear == 250) {
                emitCode(clear);
                sinceClear = 0;
            }
            const QRgb rgb = line[x];
            // The pixel keeps the top 3 bits of red and green and the top 2 of blue. rgb(200, 100,
            // 50) gives 6<<5 | 3<<2 | 0 = 204, the palette entry above.
            emitCode(((qRed(rgb) >> 5) << 5) | ((qGreen(rgb) >> 5) << 2) | (qBlue(rgb) >> 6));
            ++sinceClear;
        }
    }
    emitCode(end);
    // The last partial byte is written with its unused high bits zero.
    if (bitCount > 0)
        codes.append(char(bits & 0xff));
    // The data goes out in sub-blocks of at most 255 bytes, each led by its length, followed by a
    // zero-length block and the trailer.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const qsizetype size = std::min<qsizetype>(255, codes.size() - at);
        out.append(char(size));
        out.append(codes.mid(at, size));
    }
    out.append(char(0));
    out.append(';');
    return out;
}

// Bitwise reflected CRC-32, as PNG chunks use. 0u - (crc & 1u) is all ones only when the low bit
// is set, so the polynomial is applied only then.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

// Encodes a real 8x8 grey PNG, then overwrites the IHDR size fields; the image data still
// describes 8x8 pixels.
QByteArray PictureFactory::pngDeclaringSize(quint32 width, quint32 height)
{
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    // The IHDR chunk follows the 8-byte signature: length (4), "IHDR", width (4), height (4), ...
    auto put = [&bytes](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((value >> (24 - 8 * i)) & 0xff);
    };
    put(16, width);
    put(20, height);
    // The CRC covers the chunk type and its 13 data bytes (offsets 12 to 28), so it sits at 8 + 4
    // + 4 + 13 = 29.
    put(29, crc32(bytes.mid(12, 17)));
    return bytes;
}

QByteArray PictureFactory::picture(const QString &name, int width, int height, const QString &format,
                                   Style style)
{
    // The format is lower-cased and "jpeg" is folded into "jpg", so both spellings share one cache
    // entry.
    const QString kind = format.toLower() == QLatin1String("jpeg") ? QStringLiteral("jpg") : format.toLower();
    if (kind != QLatin1String("jpg") && kind != QLatin1String("png") && kind != QLatin1String("gif"))
        return {};
    // Clamping happens before the key is built, so width 2000 and 1280 share one entry, as do 0
    // and 8.
    width = std::clamp(width, 8, 1280);
    height = std::clamp(height, 8, 1280);
    // An icon request for "waps-1" gives "waps-1/114x114/png/0", since Scene is the enum's first
    // value (0).
    const QString key =
        QStringLiteral("%1/%2x%3/%4/%5").arg(name).arg(width).arg(height).arg(kind).arg(int(style));
    if (const auto found = m_cache.constFind(key); found != m_cache.constEnd())
        return *found;

    QImage image(width, height, QImage::Format_RGB32);
    {
        // The painter lives in its own block so that painting ends before the image is encoded.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The seed depends only on the name, so one name at different sizes uses the same random
        // sequence scaled to each size.
        Dice dice(hashName(name));
        if (style == Style::Avatar)
            paintAvatar(painter, width, height, dice);
        else
            paintScene(painter, width, height, dice);
    }
    QByteArray bytes;
    if (kind == QLatin1String("gif")) {
        bytes = encodeGif(image);
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // JPEG is written at quality 80; -1 leaves PNG at Qt's default.
        image.save(&buffer, kind == QLatin1String("jpg") ? "JPEG" : "PNG",
                   kind == QLatin1String("jpg") ? 80 : -1);
    }
    m_cache.insert(key, bytes);
    return bytes;
}
