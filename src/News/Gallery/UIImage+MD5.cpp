/*
 * Hashes a picture by encoding it as PNG in memory and passing the bytes to the byte-array md5().
 */
#include "UIImage+MD5.h"

#include "Common/NSData+MD5.h"

#include <QBuffer>

namespace Digest {

QString md5(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return md5(png);
}

} // namespace Digest
