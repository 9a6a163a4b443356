/*
 * Answers a web-site request from the sample data: the page stored for the path if there is one,
 * else an article page when the path is /news/<digits>.html or /m/<digits>.html, else a 404 page.
 */
#include "WebService.h"

#include "SampleData.h"

#include <QRegularExpression>

WebService::WebService(const SampleData &data) : m_data(data) {}

Portal::Reply WebService::handle(const Portal::Request &request) const
{
    // Capture 2 is the article id of one to ten digits; both prefixes lead to the same article.
    static const QRegularExpression article(QStringLiteral("^/(news|m)/(\\d{1,10})\\.html$"));
    QString html = m_data.pageHtml("web", request.path);
    if (html.isEmpty()) {
        if (const QRegularExpressionMatch match = article.match(request.path); match.hasMatch())
            html = m_data.articleHtml(match.captured(2));
    }
    if (html.isEmpty())
        return Portal::Reply::html(QStringLiteral("<html><body><h1>404</h1><p>页面不存在</p></body></html>"),
                                   404);
    return Portal::Reply::html(html);
}
