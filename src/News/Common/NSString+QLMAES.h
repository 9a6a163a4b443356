#pragma once

#include <QByteArray>
#include <QString>

namespace Digest {

// SHA-256 of the text's UTF-8 bytes: the 32 raw bytes of the digest, not hexadecimal text.
QByteArray sha256(const QString &text);

} // namespace Digest
