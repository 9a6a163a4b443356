#pragma once

#include "Services/BlockCipher.h"

#include <QObject>

// The plugin object: the block ciphers on OpenSSL's EVP interface.
class CryptoPlugin : public QObject, public BlockCipher
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BlockCipher_iid)
    Q_INTERFACES(BlockCipher)
public:
    std::optional<QByteArray> run(Algorithm algorithm, Direction direction, QByteArrayView key,
                                  QByteArrayView iv, QByteArrayView data) override;
};
