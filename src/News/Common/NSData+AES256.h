#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// AES-256 in CBC mode with an all-zero initialisation vector and PKCS#7 padding.
//
// The key is the key text's UTF-8 bytes in a 32-byte buffer, padded with zero bytes when the text is
// shorter. A key text of more than 32 bytes does not fit: it is refused (a debug message, without the
// key) and the call fails, rather than encrypting under some other key.
//
// Both functions answer std::nullopt on failure (a key that does not fit, any cipher error such as
// broken padding on decryption, which a wrong key usually gives) and the bytes otherwise; an empty plain text
// is a valid result of decryption.
namespace Cipher {

std::optional<QByteArray> AES256EncryptWithKey(const QByteArray &data, const QString &key);
std::optional<QByteArray> AES256DecryptWithKey(const QByteArray &data, const QString &key);

} // namespace Cipher
