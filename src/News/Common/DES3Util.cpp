#include "DES3Util.h"

#include "Common/Log.h"
#include "Foundation/Settings.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <climits>
#include <cstring>
#include <memory>

namespace {

constexpr int settingBytes = 8;
constexpr int blockBytes = 8;

struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

} // namespace

QString DES3Util::encrypt(const QString &text)
{
    return encrypt(text, Settings::des3Key());
}

QString DES3Util::encrypt(const QString &text, const QString &keySetting)
{
    const QByteArray setting = keySetting.toUtf8();
    if (setting.size() != settingBytes) {
        DEBUG_LOG_BOX(lcCommon(),
                      QStringLiteral("DES3Util: the key setting has %1 bytes, it needs %2; nothing encrypted")
                          .arg(setting.size())
                          .arg(settingBytes));
        return {};
    }
    const QByteArray plain = text.toUtf8();
    if (plain.size() > INT_MAX - blockBytes)
        return {};

    std::array<unsigned char, 3 * settingBytes> key{};
    for (int i = 0; i < 3; ++i)
        std::memcpy(key.data() + i * settingBytes, setting.constData(), settingBytes);
    std::array<unsigned char, blockBytes> iv{};
    std::memcpy(iv.data(), setting.constData(), blockBytes);

    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    bool ok =
        context && EVP_EncryptInit_ex(context.get(), EVP_des_ede3_cbc(), nullptr, key.data(), iv.data()) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    OPENSSL_cleanse(iv.data(), iv.size());
    if (!ok) {
        DEBUG_LOG_BOX(lcCommon(), QStringLiteral("DES3Util: the triple-DES cipher is not available"));
        return {};
    }

    // PKCS#7 pads to the next whole block, so the result has (length + 8) rounded down to a multiple
    // of 8 bytes; length + 8 is room enough for what the cipher writes.
    QByteArray out(plain.size() + blockBytes, Qt::Uninitialized);
    auto *outBytes = reinterpret_cast<unsigned char *>(out.data());
    int updated = 0;
    int finished = 0;
    ok = EVP_EncryptUpdate(context.get(), outBytes, &updated,
                           reinterpret_cast<const unsigned char *>(plain.constData()),
                           int(plain.size())) == 1 &&
         EVP_EncryptFinal_ex(context.get(), outBytes + updated, &finished) == 1;
    if (!ok)
        return {};
    out.resize(updated + finished);
    return QString::fromLatin1(out.toBase64());
}
