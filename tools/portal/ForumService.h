#pragma once

#include "Portal.h"

#include <QHash>
#include <QList>
#include <optional>

class SampleData;
class UserService;

// The forum host's picture uploads: "/plugin.php?id=api:index&module=bbs&class=ucface&" (a new
// avatar) and "...&class=attachment&" (forum attachments), each a multipart POST with the fields
// "uid", "token" (checked against the user service's sign-ins), "file_type" = "jpg" and "file_name"
// (the file names joined by ","), then exactly one "image/jpeg" part per file name, named and
// file-named after it, whose bytes decode as a picture. An avatar is kept for its user and served by
// the avatar host from then on; attachments are served at "/attachment/<aid>.jpg". Refusals answer
// {"code": 1, "msg": ...}.
class ForumService
{
public:
    // One part of a multipart body.
    struct Part
    {
        QString name;
        QString fileName; // empty for a plain field
        QByteArray contentType;
        QByteArray body;
        bool hasFileName = false;
    };

    ForumService(const SampleData &data, const UserService &users);

    Portal::Reply handle(const Portal::Request &request);

    // The avatar a user uploaded (JPEG bytes), if any.
    std::optional<QByteArray> avatar(const QString &uid) const;

    // The parts of a multipart/form-data body, in order, or none when the body does not follow the
    // boundary of the content type.
    static std::optional<QList<Part>> parseMultipart(const QByteArray &contentType, const QByteArray &body);

private:
    const SampleData &m_data;
    const UserService &m_users;
    QHash<QString, QByteArray> m_avatars;
    QHash<QString, int> m_avatarVersions;
    QList<QByteArray> m_attachments;
};
