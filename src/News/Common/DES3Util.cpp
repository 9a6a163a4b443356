/*
 * Widens an 8-byte key setting into a 24-byte triple-DES key and an 8-byte IV, then runs the
 * service block cipher on the text's UTF-8 bytes. It returns Base64 text, or an empty text on any
 * failure.
 */
#include "DES3Util.h"

#include "Common/Log.h"
#include "Foundation/Settings.h"

#include "Services/BlockCipher.h"
#include "Services/Services.h"

#include <array>
#include <cstring>
#include <string.h>

namespace {

constexpr int settingBytes = 8;
constexpr int blockBytes = 8;

} // namespace

QString DES3Util::encrypt(const QString &text)
{
    return encrypt(text, Settings::des3Key());
}

QString DES3Util::encrypt(const QString &text, const QString &keySetting)
{
    const QByteArray setting = keySetting.toUtf8();
    // Checked in UTF-8 bytes, not characters, so eight non-ASCII characters are refused.
    if (setting.size() != settingBytes) {
        DEBUG_LOG_BOX(lcCommon(),
                      QStringLiteral("DES3Util: the key setting has %1 bytes, it needs %2; nothing encrypted")
                          .arg(setting.size())
                          .arg(settingBytes));
        return {};
    }
    BlockCipher *cipher = Services::blockCipher();
    if (!cipher) {
        DEBUG_LOG_BOX(lcCommon(), QStringLiteral("DES3Util: the triple-DES cipher is not available"));
        return {};
    }

    std::array<char, 3 * settingBytes> key{};
    for (int i = 0; i < 3; ++i)
        std::memcpy(key.data() + i * settingBytes, setting.constData(), settingBytes);
    std::array<char, blockBytes> iv{};
    std::memcpy(iv.data(), setting.constData(), blockBytes);
    const std::optional<QByteArray> out = cipher->run(
        BlockCipher::Algorithm::TripleDesCbc, BlockCipher::Direction::Encrypt,
        QByteArrayView(key.data(), key.size()), QByteArrayView(iv.data(), iv.size()), text.toUtf8());
    // The stack copies of the key and IV are cleared once the cipher has run, whether it succeeded
    // or not.
    explicit_bzero(key.data(), key.size());
    explicit_bzero(iv.data(), iv.size());
    // A failed cipher run gives an empty text, the same answer as a bad setting.
    return out ? QString::fromLatin1(out->toBase64()) : QString();
}
