#include "NSData+AES256.h"

#include "Common/Log.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <climits>
#include <cstring>
#include <memory>

namespace Cipher {

namespace {

constexpr int keyBytes = 32;
constexpr int blockBytes = 16;

struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

std::optional<QByteArray> crypt(const QByteArray &data, const QString &key, bool encrypt)
{
    const QByteArray keyText = key.toUtf8();
    if (keyText.size() > keyBytes) {
        DEBUG_LOG_BOX(lcCommon(), QStringLiteral("AES-256 key text of %1 bytes refused: at most %2 bytes fit")
                                      .arg(keyText.size())
                                      .arg(keyBytes));
        return std::nullopt;
    }
    if (data.size() > INT_MAX - blockBytes)
        return std::nullopt;

    std::array<unsigned char, keyBytes> keyBuffer{};
    std::memcpy(keyBuffer.data(), keyText.constData(), size_t(keyText.size()));
    const std::array<unsigned char, blockBytes> iv{};

    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    bool ok = context && EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, keyBuffer.data(),
                                           iv.data(), encrypt ? 1 : 0) == 1;
    OPENSSL_cleanse(keyBuffer.data(), keyBuffer.size());
    if (!ok)
        return std::nullopt;

    QByteArray out(data.size() + blockBytes, Qt::Uninitialized);
    auto *outBytes = reinterpret_cast<unsigned char *>(out.data());
    int updated = 0;
    int finished = 0;
    ok = EVP_CipherUpdate(context.get(), outBytes, &updated,
                          reinterpret_cast<const unsigned char *>(data.constData()), int(data.size())) == 1 &&
         EVP_CipherFinal_ex(context.get(), outBytes + updated, &finished) == 1;
    if (!ok)
        return std::nullopt;
    out.resize(updated + finished);
    return out;
}

} // namespace

std::optional<QByteArray> AES256EncryptWithKey(const QByteArray &data, const QString &key)
{
    return crypt(data, key, true);
}

std::optional<QByteArray> AES256DecryptWithKey(const QByteArray &data, const QString &key)
{
    return crypt(data, key, false);
}

} // namespace Cipher
