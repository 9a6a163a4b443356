/*
 * Serves the forum host's picture uploads and the attachments they create. handle() first answers
 * "/attachment/<n>.jpg" from m_attachments for any method, then checks the plugin query and
 * requires POST. It splits the body with parseMultipart and separates file parts from plain
 * fields. It checks the sign-in with the user service and checks each file against "file_name" and
 * a JPEG decode. Then it either keeps one avatar per uid, bumping a per-uid version that goes into
 * the returned URL, or appends attachments whose 1-based position becomes their aid. Avatars,
 * versions and attachments live only in these in-memory members.
 */
#include "ForumService.h"

#include "SampleData.h"
#include "UserService.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Upload refusals are JSON bodies carrying code 1; routing and method errors use
// Portal::Reply::refusal instead.
Portal::Reply refuse(const QString &message)
{
    return Portal::Reply::json(QJsonObject{{"code", 1}, {"msg", message}});
}

// The value of a header parameter such as name="x" (quotes removed), or none.
std::optional<QByteArray> parameter(const QByteArray &header, const QByteArray &key)
{
    // Only the name side is lower-cased, so key must be passed in lower case. For
    // 'multipart/form-data; boundary="abc"', the first item has no '=' and is skipped, and the
    // second yields abc.
    const QList<QByteArray> items = header.split(';');
    for (const QByteArray &item : items) {
        const QByteArray trimmed = item.trimmed();
        const qsizetype equals = trimmed.indexOf('=');
        if (equals < 0 || trimmed.left(equals).trimmed().toLower() != key)
            continue;
        QByteArray value = trimmed.mid(equals + 1).trimmed();
        // Quotes are removed only when both ends carry one, so a single '"' is returned unchanged.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    // An absent parameter gives nullopt, while name="" gives an empty array; callers use this to
    // tell the two apart.
    return std::nullopt;
}

} // namespace

ForumService::ForumService(const SampleData &data, const UserService &users) : m_data(data), m_users(users) {}

std::optional<QByteArray> ForumService::avatar(const QString &uid) const
{
    const auto found = m_avatars.constFind(uid);
    if (found == m_avatars.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<QList<ForumService::Part>> ForumService::parseMultipart(const QByteArray &contentType,
                                                                      const QByteArray &body)
{
    // The media type is compared in lower case, so "Multipart/Form-Data" is accepted too.
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data"))
        return std::nullopt;
    const std::optional<QByteArray> boundary = parameter(contentType, "boundary");
    // An empty boundary would make the delimiter just "--", which would match all over the body.
    if (!boundary || boundary->isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + *boundary;
    qsizetype at = body.indexOf(delimiter);
    // The body must begin with the first delimiter: a body with a preamble or with no delimiter at
    // all (indexOf gives -1) is rejected.
    if (at != 0)
        return std::nullopt;
    QList<Part> parts;
    // On entry to each round, at points at the start of a delimiter. The round skips the
    // delimiter, then either stops at "--" (any bytes after the closing delimiter are ignored) or
    // requires CRLF before the part's headers.
    while (true) {
        at += delimiter.size();
        if (body.mid(at, 2) == "--")
            return parts; // the closing delimiter
        if (body.mid(at, 2) != "\r\n")
            return std::nullopt;
        at += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
        if (headEnd < 0)
            return std::nullopt;
        // The next delimiter is searched together with its leading CRLF, so that CRLF is left out
        // of this part's body. Trace for "--b\r\nX:1\r\n\r\nhi\r\n--b--": headEnd 8, next 14, body
        // "hi", at 16.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (next < 0)
            return std::nullopt;
        Part part;
        // Lines are split on '\n' and trimmed, which drops each trailing '\r'. Lines without a
        // colon and unknown headers are ignored, and a later Content-Disposition overwrites an
        // earlier one.
        for (const QByteArray &line : body.mid(at, headEnd - at).split('\n')) {
            const QByteArray header = line.trimmed();
            const qsizetype colon = header.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = header.left(colon).trimmed().toLower();
            const QByteArray value = header.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = QString::fromUtf8(parameter(value, "name").value_or(QByteArray()));
                const std::optional<QByteArray> fileName = parameter(value, "filename");
                // hasFileName is kept apart from fileName so that filename="" still marks a file
                // part.
                part.hasFileName = fileName.has_value();
                part.fileName = QString::fromUtf8(fileName.value_or(QByteArray()));
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        part.body = body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(part);
        // Skipping the CRLF puts at back on the delimiter, restoring the loop's starting
        // condition.
        at = next + 2;
    }
}

Portal::Reply ForumService::handle(const Portal::Request &request)
{
    // At most 9 digits keeps toInt within int. The aid is 1-based, so "/attachment/0.jpg" gives
    // index -1 and is refused.
    static const QRegularExpression attachmentPath(QStringLiteral("^/attachment/(\\d{1,9})\\.jpg$"));
    const QRegularExpressionMatch attachment = attachmentPath.match(request.path);
    if (attachment.hasMatch()) {
        const int index = attachment.captured(1).toInt() - 1;
        if (index < 0 || index >= m_attachments.size())
            return Portal::Reply::refusal(404, "未知请求");
        return {200, "image/jpeg", m_attachments.at(index)};
    }
    if (request.path != "/plugin.php" || request.queryValue("id") != "api:index" ||
        request.queryValue("module") != "bbs")
        return Portal::Reply::refusal(404, "未知请求");
    const QString kind = request.queryValue("class");
    if (kind != "ucface" && kind != "attachment")
        return Portal::Reply::refusal(404, "未知请求");
    // The method is checked only after routing, so an unknown path gets 404 even on GET.
    if (request.method != "POST")
        return Portal::Reply::refusal(405, "请使用POST");
    const std::optional<QList<Part>> parts = parseMultipart(request.header("Content-Type"), request.body);
    if (!parts)
        return refuse("请求格式错误");
    QHash<QString, QString> fields;
    QList<Part> files;
    // File parts keep their body order. For plain fields, a repeated name keeps its last value,
    // since QHash::insert replaces.
    for (const Part &part : *parts) {
        if (part.hasFileName)
            files << part;
        else
            fields.insert(part.name, QString::fromUtf8(part.body));
    }
    const QString uid = fields.value("uid");
    if (!m_users.isSignedIn(uid, fields.value("token")))
        return refuse("登录已失效");
    if (fields.value("file_type") != "jpg")
        return refuse("文件类型错误");
    // A missing or empty "file_name" still splits into one empty name, so a request without files
    // fails the count check.
    const QStringList names = fields.value("file_name").split(u',');
    if (names.size() != files.size())
        return refuse("文件数量错误");
    QList<QByteArray> pictures;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const Part &file = files.at(i);
        QImage picture;
        // Names are matched by position, so for "a.jpg,b.jpg" the a.jpg part must come first. Both
        // the form name and the file name must equal it.
        if (file.name != names.at(i) || file.fileName != names.at(i) || file.contentType != "image/jpeg" ||
            !picture.loadFromData(file.body, "JPG"))
            return refuse("文件错误");
        // The uploaded bytes are kept as sent; the decoded QImage is used only as a check.
        pictures << file.body;
    }
    if (kind == "ucface") {
        // The single-picture rule for avatars is applied only after every file has passed the
        // checks above.
        if (pictures.size() != 1)
            return refuse("文件数量错误");
        m_avatars.insert(uid, pictures.first());
        // Each upload raises the version, starting at v=1, so the avatar URL changes with every
        // new picture.
        const int version = ++m_avatarVersions[uid];
        const QString url =
            m_data.host("avatar") + "/avatar.php?uid=" + uid + "&size=middle&v=" + QString::number(version);
        return Portal::Reply::json(
            QJsonObject{{"code", 0}, {"result", QJsonObject{{"avatar", QJsonObject{{"middle", url}}}}}});
    }
    // Each aid is the list size right after appending, which matches the index - 1 lookup above.
    // Two pictures sent to an empty list get aids "1" and "2".
    QJsonArray stored;
    for (const QByteArray &picture : std::as_const(pictures)) {
        m_attachments << picture;
        const QString aid = QString::number(m_attachments.size());
        stored.append(
            QJsonObject{{"url", m_data.host("forum") + "/attachment/" + aid + ".jpg"}, {"aid", aid}});
    }
    return Portal::Reply::json(QJsonObject{{"code", 0}, {"result", stored}});
}
