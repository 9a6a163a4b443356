#include "NSData+MD5.h"

#include <QCryptographicHash>

namespace MD5 {

QString md5(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex().toUpper());
}

} // namespace MD5
