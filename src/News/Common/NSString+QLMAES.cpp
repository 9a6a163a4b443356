/*
 * SHA-256 of the text's UTF-8 bytes, as the raw digest from Qt.
 */
#include "NSString+QLMAES.h"

#include <QCryptographicHash>

namespace Digest {

QByteArray sha256(const QString &text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

} // namespace Digest
