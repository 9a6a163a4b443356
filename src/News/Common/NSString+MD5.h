#pragma once

#include <QString>

namespace Digest {

// MD5 of the text's UTF-8 bytes as 32 upper-case hexadecimal digits.
QString md5(const QString &text);

} // namespace Digest

// Escaping and measuring texts (see also UILabel+StringFrame.h).
namespace Text {

// The text percent-escaped as UTF-8, escaping also !*'();:@&=+$,/?%#[] (only unreserved characters
// "A-Z a-z 0-9 - . _ ~" stay as they are).
QString urlEncoding(const QString &text);
// A length in which an ASCII character counts one half and any other UTF-16 unit counts one
// (rounded up): the non-zero bytes of the UTF-16 form, plus one, halved.
int chineseTextLength(const QString &text);

} // namespace Text
