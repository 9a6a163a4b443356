#pragma once

#include <QByteArray>
#include <QString>

namespace Digest {

// MD5 of the bytes as 32 upper-case hexadecimal digits.
QString md5(const QByteArray &data);

} // namespace Digest
