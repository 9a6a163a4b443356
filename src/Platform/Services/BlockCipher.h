#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtPlugin>

#include <optional>

// Block ciphers in CBC mode with PKCS#7 padding. The implementation lives in the crypto plugin
// (src/Platform/Crypto), loaded by Services::blockCipher() at the first encryption, so that starting
// the client does not load the cryptography library.
class BlockCipher
{
public:
    enum class Algorithm {
        Aes256Cbc,    // key 32 bytes, initialisation vector 16 bytes
        TripleDesCbc, // DES-EDE3: key 24 bytes, initialisation vector 8 bytes
    };
    enum class Direction { Encrypt, Decrypt };

    virtual ~BlockCipher() = default;
    // The data encrypted or decrypted; std::nullopt on any failure: a key or vector of another size,
    // broken padding on decryption (which a wrong key usually gives), a cipher error. The copies of
    // the key the cipher makes are wiped before it returns.
    virtual std::optional<QByteArray> run(Algorithm algorithm, Direction direction, QByteArrayView key,
                                          QByteArrayView iv, QByteArrayView data) = 0;
};

#define BlockCipher_iid "org.newsclient.BlockCipher/1.0"
Q_DECLARE_INTERFACE(BlockCipher, BlockCipher_iid)
