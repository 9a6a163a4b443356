/*
 * Runs one whole-buffer AES-256-CBC or Triple-DES-CBC pass through OpenSSL's EVP interface.
 * cipherOf maps the algorithm to its cipher. run checks the key and IV lengths, sets up a context
 * in the asked direction, and writes update and final output into one buffer trimmed to what was
 * written. Any failure, including bad padding on decryption, gives nullopt rather than partial
 * output.
 */
#include "CryptoPlugin.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>

namespace {

struct CipherContextFree
{
    // Freeing the context wipes the key schedule it holds.
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

const EVP_CIPHER *cipherOf(BlockCipher::Algorithm algorithm)
{
    switch (algorithm) {
    case BlockCipher::Algorithm::Aes256Cbc:
        return EVP_aes_256_cbc();
    case BlockCipher::Algorithm::TripleDesCbc:
        return EVP_des_ede3_cbc();
    }
    // An algorithm value outside the switch gives null, which run turns into nullopt.
    return nullptr;
}

} // namespace

std::optional<QByteArray> CryptoPlugin::run(Algorithm algorithm, Direction direction, QByteArrayView key,
                                            QByteArrayView iv, QByteArrayView data)
{
    const EVP_CIPHER *cipher = cipherOf(algorithm);
    if (!cipher || key.size() != EVP_CIPHER_get_key_length(cipher) ||
        iv.size() != EVP_CIPHER_get_iv_length(cipher))
        return std::nullopt;
    const int block = EVP_CIPHER_get_block_size(cipher);
    // EVP takes lengths as int and the buffer needs data plus one block, so larger input is
    // refused before it can overflow.
    if (data.size() > INT_MAX - block)
        return std::nullopt;

    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context ||
        EVP_CipherInit_ex(context.get(), cipher, nullptr, reinterpret_cast<const unsigned char *>(key.data()),
                          reinterpret_cast<const unsigned char *>(iv.data()),
                          direction == Direction::Encrypt ? 1 : 0) != 1)
        return std::nullopt;

    // PKCS#7 pads to the next whole block: length + one block is room enough for what the cipher writes.
    QByteArray out(data.size() + block, Qt::Uninitialized);
    auto *outBytes = reinterpret_cast<unsigned char *>(out.data());
    int updated = 0;
    int finished = 0;
    const bool ok =
        EVP_CipherUpdate(context.get(), outBytes, &updated,
                         reinterpret_cast<const unsigned char *>(data.data()), int(data.size())) == 1 &&
        EVP_CipherFinal_ex(context.get(), outBytes + updated, &finished) == 1;
    // Decrypting with the wrong key or damaged data usually fails in the final step, and then
    // nothing is returned.
    if (!ok)
        return std::nullopt;
    // Encrypting 20 bytes with AES: update writes 16, final writes the padded 16, so the 36-byte
    // buffer is cut to 32.
    out.resize(updated + finished);
    return out;
}
