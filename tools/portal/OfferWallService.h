#pragma once

#include "Portal.h"

#include <QJsonArray>

#include <optional>

class PictureFactory;

// The two offer walls, knowing the application by the ids the client is built with. WAPS
// ("/ios/app/api"): checks the application id and the "key" signature (the
// MD5, upper-case hexadecimal, of the decoded query pairs but "key" and "appid", sorted by name and
// written "name=value" joined by "&"), then answers a JSON array of 12 tasks whose texts are
// percent-escaped UTF-8; one task's "points" is the text "2.5", one "click_url" is an app-store link.
// MoPan ("/sec/getAd.jsp"): checks the product number and that "Param0" (the user tag) is given, then
// answers {"iosWallAd": [...]} with 6 tasks of integer "score" and http(s) "downloadUrl". Both serve
// their task icons ("/icon/<name>.png") and a page per task ("/task/<n>").
class OfferWallService
{
public:
    OfferWallService(PictureFactory &pictures, const QString &wapsBase, const QString &mopanBase,
                     const QString &wapsAppId, const QString &mopanProduct);

    Portal::Reply waps(const Portal::Request &request);
    Portal::Reply mopan(const Portal::Request &request);

    // The "key" a WAPS request must carry for its query items.
    static QString wapsKey(const Portal::Request::Items &items);

    const QJsonArray &wapsTasks() const { return m_wapsTasks; }
    const QJsonArray &mopanTasks() const { return m_mopanTasks; }

private:
    // Icons and task pages, shared by both walls; none when the path is neither.
    std::optional<Portal::Reply> asset(const Portal::Request &request);

    PictureFactory &m_pictures;
    QString m_wapsAppId;
    QString m_mopanProduct;
    QJsonArray m_wapsTasks;
    QJsonArray m_mopanTasks;
};
