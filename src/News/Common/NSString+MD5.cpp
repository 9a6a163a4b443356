/*
 * Gives an MD5 of a text's UTF-8 bytes, percent-escaping, and a length that counts ASCII as half.
 */
#include "NSString+MD5.h"

#include "NSData+MD5.h"

#include <QUrl>

namespace Digest {

QString md5(const QString &text)
{
    return md5(text.toUtf8());
}

} // namespace Digest

namespace Text {

QString urlEncoding(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

int chineseTextLength(const QString &text)
{
    if (text.isEmpty())
        return 0;
    int nonZero = 0;
    for (QChar c : text) {
        const ushort unit = c.unicode();
        nonZero += (unit & 0xff) ? 1 : 0;
        nonZero += (unit >> 8) ? 1 : 0;
    }
    // For example, "ab中" has 1 + 1 + 2 = 4 non-zero bytes, and (4 + 1) / 2 gives 2.
    return (nonZero + 1) / 2;
}

} // namespace Text
