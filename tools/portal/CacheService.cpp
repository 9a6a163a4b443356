/*
 * Answers the portal's cache requests. handle() routes by path to generated pictures, video pages
 * and the clip, and picture sets; under "/app/" it routes by "class" to the channel list, the
 * launch image and article pages. Pictures are made on request by PictureFactory.
 */
#include "CacheService.h"

#include "PictureFactory.h"
#include "SampleData.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

QString notFoundPage()
{
    return QStringLiteral("<html><body><h1>404</h1><p>页面不存在</p></body></html>");
}

} // namespace

CacheService::CacheService(const SampleData &data, PictureFactory &pictures)
    : m_data(data), m_pictures(pictures)
{}

Portal::Reply CacheService::handle(const Portal::Request &request)
{
    if (request.path.startsWith("/pic/"))
        return picture(request);
    if (request.path.startsWith("/video/"))
        return video(request);
    if (request.path == "/apppic/") {
        const SampleData::Item *item = m_data.item(request.queryValue("aid"));
        // Only items whose detail type is "pic" are picture sets; any other aid answers an empty
        // array.
        const bool isSet = item && item->detail.value("type").toString() == "pic";
        return Portal::Reply::json(isSet ? QJsonArray{item->detail} : QJsonArray());
    }
    if (request.path != "/app/")
        return Portal::Reply::refusal(404, "未知请求");

    const QString kind = request.queryValue("class");
    if (kind == "indextitle")
        return Portal::Reply::json(m_data.channelList());
    // Only iphone=4 asks for the variant passed as true.
    if (kind == "wallpaper")
        return Portal::Reply::json(m_data.launchImage(request.queryValue("iphone") == "4"));
    if (kind == "html5") {
        const QString html = m_data.articleHtml(request.queryValue("aid"));
        // An empty article page means the aid is unknown, and the fallback page is sent with
        // status 404.
        return Portal::Reply::html(html.isEmpty() ? notFoundPage() : html, html.isEmpty() ? 404 : 200);
    }
    return Portal::Reply::refusal(404, "未知请求");
}

Portal::Reply CacheService::picture(const Portal::Request &request)
{
    if (request.path.startsWith("/pic/special/"))
        return specialPicture(request.path.mid(int(qstrlen("/pic/special/"))));
    // Matches width and height of 1 to 4 digits, a name of 1 to 64 characters and one of three
    // extensions. For example, "/pic/640x350/banner-7.jpg" asks for a 640x350 JPEG named banner-7.
    static const QRegularExpression pattern(
        QStringLiteral("^/pic/(\\d{1,4})x(\\d{1,4})/([A-Za-z0-9_-]{1,64})\\.(jpg|png|gif)$"));
    const QRegularExpressionMatch match = pattern.match(request.path);
    if (!match.hasMatch())
        return Portal::Reply{404, "text/html; charset=utf-8", notFoundPage().toUtf8()};
    const QString format = match.captured(4);
    return Portal::Reply{
        200, mimeType(format),
        m_pictures.picture(match.captured(3), match.captured(1).toInt(), match.captured(2).toInt(), format)};
}

Portal::Reply CacheService::video(const Portal::Request &request) const
{
    if (request.path == "/video/clip.webm") {
        const QByteArray clip = m_data.videoClip();
        if (clip.isEmpty())
            return Portal::Reply{404, "text/html; charset=utf-8", notFoundPage().toUtf8()};
        return Portal::Reply{200, "video/webm", clip};
    }
    // A path that does not match, or an empty page for a matching one, answers 404.
    static const QRegularExpression page(QStringLiteral("^/video/(\\d{1,10})-(\\d{1,3})\\.html$"));
    const QRegularExpressionMatch match = page.match(request.path);
    const QString html =
        match.hasMatch() ? m_data.videoPageHtml(match.captured(1), match.captured(2).toInt()) : QString();
    if (html.isEmpty())
        return Portal::Reply::html(notFoundPage(), 404);
    return Portal::Reply::html(html);
}

QByteArray CacheService::mimeType(const QString &format)
{
    // Any format other than png or gif, jpg included, is labelled image/jpeg.
    if (format == "png")
        return "image/png";
    if (format == "gif")
        return "image/gif";
    return "image/jpeg";
}

Portal::Reply CacheService::specialPicture(const QString &name)
{
    if (name == "slow.jpg") {
        Portal::Reply reply{200, "image/jpeg", m_pictures.picture("slow", 640, 360, "jpg")};
        reply.delayMs = kSlowPictureMs;
        return reply;
    }
    if (name == "fail.jpg")
        return Portal::Reply{500, "text/html; charset=utf-8", "<html><body><h1>500</h1></body></html>"};
    if (name == "truncated.png" || name == "truncated.jpg") {
        const QByteArray format = name.endsWith(".png") ? "png" : "jpg";
        QByteArray bytes = m_pictures.picture("truncated", 320, 240, format);
        // Keeps the first half, so 8000 bytes become 4000: the header is intact and the body is
        // cut off.
        bytes.truncate(bytes.size() / 2);
        return Portal::Reply{200, format == "png" ? "image/png" : "image/jpeg", bytes};
    }
    if (name == "huge.png")
        return Portal::Reply{200, "image/png", PictureFactory::pngDeclaringSize(100000, 100000)};
    if (name == "notapicture.jpg")
        return Portal::Reply{200, "image/jpeg", "<html><body>not a picture</body></html>"};
    // Unknown special names get the same 404 page as a malformed picture path.
    return Portal::Reply{404, "text/html; charset=utf-8", notFoundPage().toUtf8()};
}
