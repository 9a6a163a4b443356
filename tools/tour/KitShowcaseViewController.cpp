/*
 * Builds a showcase screen of interface-kit widgets for the tour, in one of two forms chosen at
 * construction. For Cells, viewDidLoad lays a dark channel strip over a table whose header is a
 * picture banner and whose rows, kept as maps in m_rows, are one of each news cell kind. The
 * controller is the table's own data source and delegate and picks a cell class and height from
 * each row's keys. For Strips it stacks four captioned segmented controls. Picture URLs are built
 * from the cache host given to the constructor.
 */
#include "KitShowcaseViewController.h"

#include "Articles/GameHeadlineCell.h"
#include "Articles/NewsCell.h"
#include "Articles/NewsPicCell.h"
#include "Articles/SpecialCell.h"
#include "Common/CosSegmentedControl.h"
#include "Common/JVBannerView.h"
#include "Common/JVSegmentedControl.h"
#include "Common/RankSegmentControl.h"

#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TableView.h"

namespace {
// The nine channel titles, shared by the strip above the cells and by the first strip of the
// Strips form.
const QStringList kChannels = {"头条", "赛事", "新英雄", "版本更新", "攻略",
                               "图集", "视频", "专栏",   "电竞新闻"};

// A grey 12-point label with 10 px margins on each side and 18 px of height, placed at y.
Label *caption(const QString &text, QWidget *parent, int y)
{
    auto *label = new Label(text, parent);
    label->setFontSize(12);
    label->setTextColor(QColor(120, 120, 120));
    label->setGeometry(10, y, parent->width() - 20, 18);
    return label;
}
} // namespace

KitShowcaseViewController::KitShowcaseViewController(Content content, const QString &cacheHost)
    : m_content(content), m_host(cacheHost)
{
    setTitle(content == Content::Cells ? QStringLiteral("新闻") : QStringLiteral("分类"));
}

void KitShowcaseViewController::viewDidLoad()
{
    view()->setAutoFillBackground(true);
    QPalette background = view()->palette();
    background.setColor(QPalette::Window, QColor(246, 246, 246));
    view()->setPalette(background);
    if (m_content == Content::Cells)
        buildCells();
    else
        buildStrips();
}

void KitShowcaseViewController::buildCells()
{
    const int w = view()->width();
    // Full width and 36 px high. Index 1 is selected without animation.
    auto *strip = new JVSegmentedControl(QRectF(0, 0, w, 36), kChannels, QColor(255, 168, 0), view());
    QPalette dark = strip->palette();
    dark.setColor(QPalette::Window, QColor(40, 32, 73));
    strip->setPalette(dark);
    strip->setSelectedIndex(1, false);

    m_table = new TableView(TableView::Style::Plain, view());
    // The table fills the view below the 36 px strip.
    m_table->setGeometry(0, 36, w, view()->height() - 36);
    // The banner keeps the pictures' 640:350 proportion: a 320 px width gives 320 * 350 / 640 =
    // 175 px.
    auto *banner = new JVBannerView(QRectF(0, 0, w, w * 350 / 640));
    banner->bindImageNameArray(
        {m_host + "/pic/640x350/banner-1001.jpg", m_host + "/pic/640x350/banner-1003.jpg",
         m_host + "/pic/640x350/banner-5001.jpg"},
        true, {"夏季赛：星耀战队3比1击败苍穹战队", "新英雄“霜月游侠”技能曝光", "专题：夏季职业联赛全程报道"});
    m_table->setTableHeaderView(banner);

    // The click count is derived from the aid: 1000 + aid mod 977, so aid 1001 gives 1000 + 24 =
    // 1024. An aid that is not a number counts as 0 and gives 1000.
    auto item = [this](const QString &aid, const QString &type, const QString &title,
                       const QString &description, const QString &typeName, int read) {
        return QVariantMap{{"aid", aid},           {"type", type},
                           {"title", title},       {"description", description},
                           {"typename", typeName}, {"click", 1000 + aid.toInt() % 977},
                           {"read", read},         {"litpic", m_host + "/pic/240x180/item-" + aid + ".jpg"}};
    };
    m_rows.append(item("1001", "news", "夏季赛：星耀战队3比1击败苍穹战队 锁定季后赛席位",
                       "决胜局星耀战队中单在大龙团完成三杀，一波推平高地，以3比1的比分拿下强敌。", "赛事",
                       0));
    m_rows.append(item("1002", "news", "14.12版本更新说明：三位打野英雄调整",
                       "本次版本重点削弱了强势打野，并对两件神话装备的合成路线进行了调整。", "版本", 1));
    m_rows.append(item("3001", "video", "视频：夏季赛第五周十佳操作", "短评", "", 0));
    // The pictures row gets showtype 1 and three strip pictures; showtype 1 is what selects
    // NewsPicCell and its taller height.
    QVariantMap pictures = item("2001", "pic", "夏季赛现场图集：星耀战队捧杯瞬间", "", "图集", 0);
    QVariantList strip3;
    for (int i = 0; i < 3; ++i)
        strip3.append(QVariantMap{{"pic", m_host + QStringLiteral("/pic/240x180/2001-%1.jpg").arg(i)}});
    pictures.insert("showitem", strip3);
    pictures.insert("showtype", 1);
    m_rows.append(pictures);
    // The headline row is not built by item and has no aid. Its kind alone picks GameHeadlineCell.
    QVariantMap headline{{"longtitle", "全球总决赛举办城市公布 决赛将在可容纳一万两千名观众的体育馆进行"},
                         {"litpic", m_host + "/pic/240x180/item-1004.jpg"},
                         {"toutiao", "荐"},
                         {"source", "电竞老K"},
                         {"kind", "headline"}};
    m_rows.append(headline);
    QVariantMap special = item("5001", "special", "专题：夏季职业联赛全程报道",
                               "赛程、战报、图集和视频，一网打尽。", "专题", 0);
    // The special row is tagged both with a colour and with the kind that picks SpecialCell.
    special.insert("color", "#2E8BCC");
    special.insert("kind", "special");
    m_rows.append(special);
    // Wired after the rows are filled, so the reload sees all six rows.
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->reloadData();
}

void KitShowcaseViewController::buildStrips()
{
    const int w = view()->width();
    // Each control takes a band of 66 px: a 20 px caption line, the 36 px control, then 10 px of
    // gap.
    int y = 8;
    caption("JVSegmentedControl（深色，滚动）", view(), y);
    auto *dark = new JVSegmentedControl(QRectF(0, y + 20, w, 36), kChannels, QColor(255, 168, 0), view());
    QPalette darkColours = dark->palette();
    darkColours.setColor(QPalette::Window, QColor(40, 32, 73));
    dark->setPalette(darkColours);
    dark->setSelectedIndex(4, false);
    y += 66;
    caption("JVSegmentedControl（浅色，深色标题）", view(), y);
    auto *light = new JVSegmentedControl(QRectF(0, y + 20, w, 36), {"最新", "最热", "推荐"},
                                         QColor(237, 92, 41), view());
    QPalette lightColours = light->palette();
    lightColours.setColor(QPalette::Window, QColor(246, 246, 246));
    light->setPalette(lightColours);
    light->setTitleColor(QColor(40, 32, 73));
    light->setSelectedIndex(1, false);
    y += 66;
    caption("CosSegmentedControl", view(), y);
    auto *cos = new CosSegmentedControl(QRectF(0, y + 20, w, 36), {"简介", "评论", "相关视频"},
                                        QColor(237, 92, 41), view());
    cos->setSelectedIndex(1);
    y += 66;
    caption("RankSegmentControl", view(), y);
    auto *rank = new RankSegmentControl(QRectF(10, y + 20, w - 20, 32), {"日榜", "周榜", "月榜"},
                                        QColor(237, 92, 41), view());
    rank->setSelectedIndex(2);
}

bool KitShowcaseViewController::picturesSettled()
{
    // Searches every ImageView under the view, banner and strips included, not only the table
    // rows. With no images the answer is true.
    for (const ImageView *image : view()->findChildren<ImageView *>())
        if (image->isLoadingImage())
            return false;
    return true;
}

void KitShowcaseViewController::scrollToEnd()
{
    // The Strips form has no table, so nothing happens there.
    if (!m_table)
        return;
    // The screen runs on under the tab bar (49 px): the rows end above it.
    const int top = m_table->mapTo(m_table->window(), QPoint(0, 0)).y();
    m_table->resize(m_table->width(), m_table->window()->height() - 49 - top);
    // Scrolls only after the resize, since the largest offset depends on the table's height.
    m_table->setContentOffset(m_table->maximumContentOffset());
}

int KitShowcaseViewController::numberOfRowsInSection(TableView *, int)
{
    return int(m_rows.size());
}

TableViewCell *KitShowcaseViewController::cellForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // Checks kind before showtype, so a row with both is drawn as its kind. A new cell is made on
    // every call.
    const QVariantMap row = m_rows.at(indexPath.row).toMap();
    if (row.value("kind") == "headline") {
        auto *cell = new GameHeadlineCell;
        cell->bindData(row);
        return cell;
    }
    if (row.value("kind") == "special") {
        auto *cell = new SpecialCell;
        cell->bindData(row);
        return cell;
    }
    if (row.value("showtype").toInt() == 1) {
        auto *cell = new NewsPicCell;
        cell->bindData(row);
        return cell;
    }
    auto *cell = new NewsCell;
    cell->bindData(row);
    return cell;
}

qreal KitShowcaseViewController::heightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    const QVariantMap row = m_rows.at(indexPath.row).toMap();
    const NewsCell::WidthClass w = NewsCell::currentWidthClass();
    // Only headline and picture rows have their own heights; the special row falls through to the
    // plain row height of 80, 90 or 95 by width class.
    if (row.value("kind") == "headline")
        return GameHeadlineCell::heightForData(row);
    if (row.value("showtype").toInt() == 1)
        return NewsCell::byWidth<qreal>(w, 118, 134, 144);
    return NewsCell::byWidth<qreal>(w, 80, 90, 95);
}
