#pragma once

#include <QString>

// Triple-DES (DES-EDE3) encryption in CBC mode with PKCS#7 padding, answered as Base64 text.
//
// The key comes from an 8-character build setting (Settings::des3Key()). Triple DES takes 24 bytes
// of key: the setting's 8 bytes are repeated three times (K1 = K2 = K3), and the initialisation
// vector is the same 8 bytes. With three equal keys the cipher gives the same bytes as single DES
// under the 8-byte key, so a peer may decrypt with either; an 8-character setting holds no more key
// material than that, whatever the widening.
//
// A setting that is not exactly 8 bytes of UTF-8 (empty, shorter or longer) is refused with a debug
// message (never the key itself), and the answer is an empty text. Encryption always yields at least
// one block, so an empty answer means failure.
class DES3Util
{
public:
    // Encrypts the text's UTF-8 bytes with the build setting's key.
    static QString encrypt(const QString &text);
    // The same with the key setting given.
    static QString encrypt(const QString &text, const QString &keySetting);
};
