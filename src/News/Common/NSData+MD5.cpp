/*
 * MD5 digest of the bytes, written as upper-case hexadecimal by Qt.
 */
#include "NSData+MD5.h"

#include <QCryptographicHash>

namespace Digest {

QString md5(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex().toUpper());
}

} // namespace Digest
