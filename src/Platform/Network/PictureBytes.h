#pragma once

#include <QByteArray>

// The picture formats of the web that the client decodes, told from the bytes themselves (never from
// an address's ending or a content type), and whether a picture's bytes are all there.
//
// Only these formats are ever decoded: a format that can refer to other files (an SVG's images and
// styles) would let a picture from the network read, or wait on, files of the machine.
namespace PictureBytes {
enum class Format { None, Jpeg, Png, Gif };

// The format the bytes start as: JPEG (FF D8 FF), PNG (its 8-byte signature) or GIF (GIF87a, GIF89a);
// None for anything else.
Format formatOf(const QByteArray &bytes);
// The name of the format for QImageReader ("jpeg", "png", "gif"), empty for None.
QByteArray readerFormat(Format format);

// Whether the PNG runs from its signature through its header, its image data and its end chunk, every
// chunk complete and with a correct checksum.
bool isWholePng(const QByteArray &bytes);
// Whether the GIF runs from its header through complete blocks (every frame with all of its data) to
// its trailer, with one frame at least.
bool isWholeGif(const QByteArray &bytes);
} // namespace PictureBytes
