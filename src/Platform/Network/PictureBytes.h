#pragma once

#include <QByteArray>
#include <QLoggingCategory>

#include <atomic>

// "newsclient.picture": notes of the picture decoders (warnings of the PNG and JPEG libraries about
// the pictures they read), debug only, so that hostile pictures leave a healthy run quiet.
Q_DECLARE_LOGGING_CATEGORY(lcPicture)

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
// A frame may reach past the screen (decoders clip it) but not cover more than four times the screen's
// area, nor more than maximumFramePixels: decoding a frame costs its area whatever the screen shows.
bool isWholeGif(const QByteArray &bytes, qint64 maximumFramePixels);

// The bytes of image data a PNG's header calls for (every row with its filter byte, each pass of an
// interlaced picture), or -1 when the header is not one the format allows.
qint64 pngImageDataSize(const QByteArray &bytes);
// Whether a whole PNG's compressed image data inflates to no more than its header calls for, and ends:
// a stream that runs on would cost its decoder the time to inflate all of it. Inflates it (at most
// pngImageDataSize() bytes and one step more), adding the bytes made to *inflated; stops with false
// when *stop is set.
bool pngDataFits(const QByteArray &bytes, const std::atomic<bool> *stop, qint64 *inflated);

// Sends the notes the picture decoders write through Qt's log (the PNG library's warnings among them)
// to the debug log of lcPicture instead of the standard error. Once per process; later calls do nothing.
void routeDecoderNotes();
} // namespace PictureBytes
