#pragma once

#include <QImage>
#include <QString>

namespace Digest {
// MD5 of the picture's PNG encoding as 32 upper-case hexadecimal digits ("" for a null picture).
QString md5(const QImage &image);
} // namespace Digest
