/*
 * Builds both walls' task arrays once in the constructor from the static sample tables, then
 * answers requests from them. waps() and mopan() each try asset() first for the icon and task-page
 * paths the walls share. After that they check their own endpoint, id and parameters. waps() also
 * recomputes wapsKey() over the request's query items and compares the result with "key". Icons
 * are drawn by PictureFactory, whose cache returns the same bytes for the same name.
 */
#include "OfferWallService.h"

#include "PictureFactory.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Uses QUrl::toPercentEncoding's defaults on the UTF-8 text, so every byte outside the unreserved
// set becomes %XX and the result is plain ASCII.
QString escaped(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

struct WapsSample
{
    const char *name;
    const char *adwords;
    const char *tip;
    const char *activeWord;
};

// The 1-based position of each entry is its icon and task number, and the special cases in the
// constructor pick positions 2 and 4, so reordering changes which task gets them. The fourth
// entry's empty active word becomes an empty field.
const WapsSample wapsSamples[] = {
    {"英雄学院", "三分钟上手的卡牌对战", "下载并试玩3分钟",
     "安装后打开应用,注册账号并试玩3分钟即可获得奖励。"},
    {"峡谷日报", "每天五分钟,看懂全部赛事", "下载并注册", "安装后打开应用,用手机号注册账号。"},
    {"电竞直播", "<b>限时</b>双倍奖励", "下载并观看直播1分钟", "安装后进入任意直播间观看1分钟。"},
    {"攻略大全", "版本攻略一手掌握", "下载并打开", ""},
    {"组队神器", "五排开黑不缺人", "下载并完成新手引导", "安装后打开应用,完成新手引导的全部步骤。"},
    {"皮肤商城", "限定皮肤折扣中", "下载并浏览商城", "安装后打开应用,浏览商城首页30秒。"},
    {"战绩查询", "一键查询对局数据", "下载并绑定游戏账号", "安装后绑定任意一个游戏账号。"},
    {"语音开黑", "高清语音,低延迟", "下载并进入语音房间", "安装后创建或进入一个语音房间。"},
    {"英雄图鉴", "全英雄技能详解 & 出装", "下载并打开", "安装后打开应用即可。"},
    {"赛事竞猜", "猜对赢积分", "下载并签到一次", "安装后完成一次每日签到。"},
    {"壁纸精选", "高清游戏壁纸", "下载并设置壁纸", "安装后设置任意一张壁纸。"},
    {"手游加速", "告别卡顿", "下载并加速一次", "安装后对任意游戏加速一次。"},
};

struct MoPanSample
{
    const char *title;
    const char *subtitle;
    const char *earnStep;
    int score;
};

const MoPanSample mopanSamples[] = {
    {"掌上联赛", "联赛赛程随时看", "下载安装后打开3分钟", 3},
    {"电竞头条", "电竞新闻一网打尽", "下载安装后注册账号", 8},
    {"陪练大厅", "找个大神带你上分", "下载安装后完成实名认证", 12},
    {"游戏相册", "精彩瞬间一键分享", "下载安装后上传一张截图", 5},
    {"装备模拟器", "出装思路随心试", "下载安装后打开", 2},
    {"战队助手", "战队管理好帮手", "下载安装后创建战队", 6},
};

} // namespace

OfferWallService::OfferWallService(PictureFactory &pictures, const QString &wapsBase,
                                   const QString &mopanBase, const QString &wapsAppId,
                                   const QString &mopanProduct)
    : m_pictures(pictures), m_wapsAppId(wapsAppId), m_mopanProduct(mopanProduct)
{
    int index = 0;
    for (const WapsSample &sample : wapsSamples) {
        // Incrementing first makes the numbering 1-based: the first icon is "waps-1.png". Points
        // cycle through 5 + (index - 1) % 4, so index 6 gives 6 and index 9 gives 5 again.
        ++index;
        QJsonObject task{
            {"app_icon", QString("%1/icon/waps-%2.png").arg(wapsBase).arg(index)},
            {"app_name", escaped(QString::fromUtf8(sample.name))},
            {"app_adwords", escaped(QString::fromUtf8(sample.adwords))},
            {"tip", escaped(QString::fromUtf8(sample.tip))},
            {"active_word", escaped(QString::fromUtf8(sample.activeWord))},
            {"points", 5 + (index - 1) % 4},
            {"click_url", QString("%1/task/%2").arg(wapsBase).arg(index)},
        };
        // The wall gives some rewards as text, some with a fraction.
        if (index == 2)
            task.insert("points", "2.5");
        // Some links lead to the phone's app store, which a desktop cannot open.
        if (index == 4)
            task.insert("click_url", QString("itms-apps://itunes.example.com/app/id%1").arg(1000 + index));
        // The insert calls above replace the keys already set in the initializer, so each task
        // still has exactly one "points" and one "click_url".
        m_wapsTasks.append(task);
    }
    // Resetting the counter numbers the second wall's icons and pages from 1 as well
    // ("mopan-1.png").
    index = 0;
    for (const MoPanSample &sample : mopanSamples) {
        ++index;
        m_mopanTasks.append(QJsonObject{
            {"iconUrl", QString("%1/icon/mopan-%2.png").arg(mopanBase).arg(index)},
            {"title", QString::fromUtf8(sample.title)},
            {"subtitle", QString::fromUtf8(sample.subtitle)},
            {"earnStep", QString::fromUtf8(sample.earnStep)},
            {"score", sample.score},
            {"downloadUrl", QString("%1/task/%2").arg(mopanBase).arg(index)},
        });
    }
}

// For the query uid=7&app_id=x&key=K, the signed items are app_id=x and uid=7. The hash input is
// "app_id=x&uid=7", and its MD5 is returned in upper-case hex. Sorting compares QStrings by UTF-16
// code units, so it is case-sensitive and "Uid" would sort before "app_id".
QString OfferWallService::wapsKey(const Portal::Request::Items &items)
{
    Portal::Request::Items signedItems;
    for (const auto &item : items) {
        if (item.first != "key" && item.first != "appid")
            signedItems.append(item);
    }
    std::sort(signedItems.begin(), signedItems.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList pairs;
    for (const auto &item : signedItems)
        pairs << item.first + '=' + item.second;
    return QString::fromLatin1(
        QCryptographicHash::hash(pairs.join('&').toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

std::optional<Portal::Reply> OfferWallService::asset(const Portal::Request &request)
{
    // Any lower-case name with 1 to 3 digits is drawn, such as "waps-99", even if no task has that
    // number; icons are always 114x114 PNG.
    static const QRegularExpression icon(QStringLiteral("^/icon/([a-z]+-\\d{1,3})\\.png$"));
    static const QRegularExpression task(QStringLiteral("^/task/(\\d{1,3})$"));
    if (const QRegularExpressionMatch match = icon.match(request.path); match.hasMatch())
        return Portal::Reply{200, "image/png", m_pictures.picture(match.captured(1), 114, 114, "png")};
    // Any 1- to 3-digit number gets a page. The single arg() fills both %1 placeholders.
    if (const QRegularExpressionMatch match = task.match(request.path); match.hasMatch()) {
        return Portal::Reply::html(QString("<html><head><meta charset=\"utf-8\"><title>任务 %1</title></head>"
                                           "<body><h1>任务 %1</h1><p>在手机上安装应用即可完成任务。</p>"
                                           "</body></html>")
                                       .arg(match.captured(1)));
    }
    return std::nullopt;
}

Portal::Reply OfferWallService::waps(const Portal::Request &request)
{
    // Assets come first, so icons and task pages are served on either wall's host without any id,
    // uid or key.
    if (std::optional<Portal::Reply> reply = asset(request))
        return *reply;
    if (request.path != "/ios/app/api")
        return Portal::Reply::refusal(404, "未知请求");
    // With the hasQuery test, an absent app_id is refused whatever the configured id is.
    if (!request.hasQuery("app_id") || request.queryValue("app_id") != m_wapsAppId)
        return Portal::Reply::refusal(400, "应用不存在");
    if (request.queryValue("uid").isEmpty())
        return Portal::Reply::refusal(400, "参数错误");
    // Checks run in order: app id, then uid, then signature, so a wrong id is reported before a
    // wrong key. The comparison is case-sensitive, so a lower-case hex key fails.
    if (request.queryValue("key") != wapsKey(request.query))
        return Portal::Reply::refusal(400, "签名错误");
    return Portal::Reply::json(m_wapsTasks);
}

Portal::Reply OfferWallService::mopan(const Portal::Request &request)
{
    if (std::optional<Portal::Reply> reply = asset(request))
        return *reply;
    if (request.path != "/sec/getAd.jsp")
        return Portal::Reply::refusal(404, "未知请求");
    // As in waps(), presence is checked separately; this wall has no signature, only the product
    // id and a non-empty "Param0".
    if (!request.hasQuery("Productid") || request.queryValue("Productid") != m_mopanProduct)
        return Portal::Reply::refusal(400, "产品不存在");
    if (request.queryValue("Param0").isEmpty())
        return Portal::Reply::refusal(400, "参数错误");
    return Portal::Reply::json(QJsonObject{{"iosWallAd", m_mopanTasks}});
}
