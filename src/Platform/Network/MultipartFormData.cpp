/*
 * Builds the parts of a multipart/form-data body and appends each to the QHttpMultiPart given at
 * construction, which must stay alive while parts are added. Every part gets a Content-Disposition
 * header whose field name, and file name, pass through quoted().
 */
#include "MultipartFormData.h"

#include <QHttpMultiPart>

namespace {
// A quoted-string of a Content-Disposition parameter: quotes escaped as %22, line breaks dropped.
QByteArray quoted(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // Escaping quotes keeps a name such as a"b from closing the quoted-string early, and dropping
    // CR and LF keeps it from starting a new header line.
    bytes.replace('"', "%22");
    bytes.replace('\r', "");
    bytes.replace('\n', "");
    return '"' + bytes + '"';
}
} // namespace

void MultipartFormData::appendPartWithFormData(const QByteArray &data, const QString &name)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=" + quoted(name));
    part.setBody(data);
    m_multiPart->append(part);
}

void MultipartFormData::appendPartWithFileData(const QByteArray &data, const QString &name,
                                               const QString &fileName, const QString &mimeType)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition",
                      "form-data; name=" + quoted(name) + "; filename=" + quoted(fileName));
    // Line breaks are dropped from the type for the same reason as in quoted().
    QByteArray type = mimeType.toLatin1();
    type.replace('\r', "");
    type.replace('\n', "");
    part.setRawHeader("Content-Type", type);
    part.setBody(data);
    m_multiPart->append(part);
}
