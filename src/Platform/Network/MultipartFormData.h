#pragma once

#include <QByteArray>
#include <QString>

class QHttpMultiPart;

// The body of a multipart/form-data POST, filled by the caller's body block.
class MultipartFormData
{
public:
    explicit MultipartFormData(QHttpMultiPart *multiPart) : m_multiPart(multiPart) {}

    // A form field.
    void appendPartWithFormData(const QByteArray &data, const QString &name);
    // A file field.
    void appendPartWithFileData(const QByteArray &data, const QString &name, const QString &fileName,
                                const QString &mimeType);

private:
    QHttpMultiPart *m_multiPart;
};
