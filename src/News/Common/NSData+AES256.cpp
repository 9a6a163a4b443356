/*
 * Runs AES-256-CBC through the block cipher service in both directions. crypt turns the key text
 * into a 32-byte buffer padded with zero bytes, uses an all-zero 16-byte vector, and wipes its
 * copy of the key once the service answers.
 */
#include "NSData+AES256.h"

#include "Common/Log.h"
#include "Services/BlockCipher.h"
#include "Services/Services.h"

#include <array>
#include <cstring>
#include <string.h>

namespace Cipher {

namespace {

constexpr int keyBytes = 32;
constexpr int blockBytes = 16;

std::optional<QByteArray> crypt(const QByteArray &data, const QString &key, BlockCipher::Direction direction)
{
    const QByteArray keyText = key.toUtf8();
    // A longer key is refused rather than cut, since cutting it would encrypt under only its first
    // 32 bytes.
    if (keyText.size() > keyBytes) {
        DEBUG_LOG_BOX(lcCommon(), QStringLiteral("AES-256 key text of %1 bytes refused: at most %2 bytes fit")
                                      .arg(keyText.size())
                                      .arg(keyBytes));
        return std::nullopt;
    }
    BlockCipher *cipher = Services::blockCipher();
    // Without a block cipher service, both directions answer nullopt.
    if (!cipher)
        return std::nullopt;

    std::array<char, keyBytes> keyBuffer{};
    std::memcpy(keyBuffer.data(), keyText.constData(), size_t(keyText.size()));
    const std::array<char, blockBytes> iv{};
    std::optional<QByteArray> out =
        cipher->run(BlockCipher::Algorithm::Aes256Cbc, direction, QByteArrayView(keyBuffer.data(), keyBytes),
                    QByteArrayView(iv.data(), blockBytes), data);
    // The key copy is wiped whether the run succeeded or failed, before out is returned.
    explicit_bzero(keyBuffer.data(), keyBuffer.size());
    return out;
}

} // namespace

std::optional<QByteArray> AES256EncryptWithKey(const QByteArray &data, const QString &key)
{
    return crypt(data, key, BlockCipher::Direction::Encrypt);
}

std::optional<QByteArray> AES256DecryptWithKey(const QByteArray &data, const QString &key)
{
    return crypt(data, key, BlockCipher::Direction::Decrypt);
}

} // namespace Cipher
