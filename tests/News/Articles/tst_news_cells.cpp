// The news cells at the three width classes: measures, fonts, read and unread titles, the tag, the
// video mark, the picture strip, the headline row's height, pictures on reuse.
#include "Articles/GameHeadlineCell.h"
#include "Articles/NewsCell.h"
#include "Articles/NewsPicCell.h"
#include "Articles/SpecialCell.h"
#include "Common/LineSpacedLabel.h"
#include "Foundation/Scheduler.h"
#include "Network/ImageLoader.h"
#include "PortalFixture.h"
#include "UI/Font.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Window.h"

#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {
// A typical row: tag "赛事", 28741 views and read 0, so the title is drawn as unread.
QVariantMap newsItem()
{
    return {{"aid", "1001"},
            {"title", "夏季赛：星耀战队3比1击败苍穹战队"},
            {"description", "决胜局星耀战队中单在大龙团完成三杀，一波推平高地，以3比1的比分拿下强敌。"},
            {"typename", "赛事"},
            {"type", "news"},
            {"click", 28741},
            {"read", 0}};
}

// A cell of the given width class, laid out at a row of the list's height for that class.
template <typename Cell> std::unique_ptr<Cell> makeCell(int width, int height)
{
    auto cell = std::make_unique<Cell>();
    // The cell is sized before any data is bound, so bindData lays it out at the row's real size.
    cell->resize(width, height);
    return cell;
}
} // namespace

class TestNewsCells : public QObject
{
    Q_OBJECT
private:
    // Each test that builds a cell first opens a window of the width under test; cleanup drops it.
    std::unique_ptr<Window> m_window;

    void useWidth(int width)
    {
        // The height stays at 667 for every case, so only the width class changes.
        m_window = std::make_unique<Window>(QSize(width, 667));
        m_window->makeKeyAndVisible();
    }

private slots:
    void cleanup() { m_window.reset(); }

    void newsCellMeasures_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rowHeight");
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<int>("titleFont");
        QTest::addColumn<int>("contentFont");
        QTest::addColumn<int>("countFont");
        QTest::addColumn<int>("tagFont");
        QTest::addColumn<qreal>("top");
        QTest::addColumn<qreal>("bottom");
        QTest::newRow("320") << 320 << 80 << QSizeF(80, 60) << 16 << 13 << 11 << 10 << 8.0 << 6.0;
        // At 375 the picture is 93 x 70 and the title starts 10 from the top; 320 keeps the same
        // 16-pixel title font, and only 414 moves up to 18.
        QTest::newRow("375") << 375 << 90 << QSizeF(93, 70) << 16 << 14 << 11 << 10 << 10.0 << 8.0;
        QTest::newRow("414") << 414 << 95 << QSizeF(100, 75) << 18 << 15 << 12 << 11 << 12.0 << 8.0;
    }
    void newsCellMeasures()
    {
        QFETCH(int, width);
        QFETCH(int, rowHeight);
        QFETCH(QSizeF, picture);
        QFETCH(int, titleFont);
        QFETCH(int, contentFont);
        QFETCH(int, countFont);
        QFETCH(int, tagFont);
        QFETCH(qreal, top);
        QFETCH(qreal, bottom);
        useWidth(width);
        auto cell = makeCell<NewsCell>(width, rowHeight);
        cell->bindData(newsItem());
        // The picture measures are reals and are compared as a QSizeF, while the view's integer
        // size is compared against the rounded size, e.g. 93 x 70.
        QCOMPARE(QSizeF(cell->imageWidth(), cell->imageHeight()), picture);
        QCOMPARE(cell->newsImageView()->size(), picture.toSize());
        QCOMPARE(cell->newsTitleLabel()->font().pixelSize(), titleFont);
        QCOMPARE(cell->contentFont().pixelSize(), contentFont);
        QCOMPARE(cell->newsReplyNumLabel()->font().pixelSize(), countFont);
        QCOMPARE(cell->newsTagLabel()->font().pixelSize(), tagFont);
        QCOMPARE(cell->topToTitleSpcae(), top);
        QCOMPARE(cell->clickBottomSpcaeToSupperView(), bottom);
        // The title label's y is the top space cut to an int, e.g. 10 at 375.
        QCOMPARE(cell->newsTitleLabel()->y(), int(top));
        // Everything stays inside the row, and the summary shows its two lines.
        for (QWidget *view :
             {static_cast<QWidget *>(cell->newsImageView()), static_cast<QWidget *>(cell->newsTitleLabel()),
              static_cast<QWidget *>(cell->contentLabel()), static_cast<QWidget *>(cell->newsTagLabel()),
              static_cast<QWidget *>(cell->newsReplyNumLabel())})
            QVERIFY2(cell->contentView()->rect().contains(view->geometry()),
                     qPrintable(view->metaObject()->className()));
        QCOMPARE(cell->contentLabel()->displayedLines().size(), 2);
        QVERIFY(cell->contentLabel()->geometry().bottom() < cell->newsTagLabel()->geometry().top());
        // The count text is the click number followed by "人浏览".
        QCOMPARE(cell->newsReplyNumLabel()->text(), QStringLiteral("28741人浏览"));
    }

    void readAndUnreadTitles_data()
    {
        QTest::addColumn<QVariant>("read");
        QTest::addColumn<QColor>("color");
        QTest::newRow("unread 0") << QVariant(0) << QColor(18, 18, 18);
        QTest::newRow("read 1") << QVariant(1) << QColor(128, 128, 128);
        // The string "1" counts as read just as the number 1 does; a missing value counts as
        // unread.
        QTest::newRow("read \"1\"") << QVariant("1") << QColor(128, 128, 128);
        QTest::newRow("missing") << QVariant() << QColor(18, 18, 18);
    }
    void readAndUnreadTitles()
    {
        QFETCH(QVariant, read);
        QFETCH(QColor, color);
        useWidth(375);
        QVariantMap item = newsItem();
        if (read.isValid())
            item.insert("read", read);
        else
            item.remove("read");
        // All four cell kinds share this colour rule; they are not sized, since the colour does
        // not depend on layout.
        NewsCell news;
        news.bindData(item);
        QCOMPARE(news.newsTitleLabel()->textColor(), color);
        NewsPicCell pictures;
        pictures.bindData(item);
        QCOMPARE(pictures.newsTitleLabel()->textColor(), color);
        GameHeadlineCell headline;
        headline.bindData(item);
        QCOMPARE(headline.longTitleLabel()->textColor(), color);
        SpecialCell special;
        special.bindData(item);
        QCOMPARE(special.newsTitleLabel()->textColor(), color);
    }

    void tagWidthFollowsItsText()
    {
        useWidth(375);
        NewsCell cell;
        cell.resize(375, 90);
        cell.bindData(newsItem());
        const QFontMetricsF metrics(cell.newsTagLabel()->font());
        // The tag width is the text's bounding width inside a 1000 x 1000 box plus 8, so a tag can
        // never measure wider than 1008.
        QCOMPARE(cell.newsTagLabelWidth(),
                 metrics.boundingRect(QRectF(0, 0, 1000, 1000), 0, "赛事").width() + 8);
        QCOMPARE(cell.newsTagLabel()->text(), QStringLiteral("赛事"));
        // A non-video item keeps a 5-point space before the tag and a video mark of width 0.
        QCOMPARE(cell.toNewsTagLabelSpace(), 5.0);
        QCOMPARE(cell.videoImageWidth(), 0.0);
        // An empty type name: no tag box, the 5 pt space kept.
        QVariantMap item = newsItem();
        item.insert("typename", "");
        cell.bindData(item);
        // With the type name empty the tag box collapses to 0 and is hidden, yet the 5-point space
        // stays, unlike SpecialCell further down, where it drops to 0.
        QCOMPARE(cell.newsTagLabelWidth(), 0.0);
        QVERIFY(!cell.newsTagLabel()->isVisibleTo(&cell));
        QCOMPARE(cell.toNewsTagLabelSpace(), 5.0);
    }

    // A row of 100,000-character texts shows what its boxes hold: one line of title and two of summary,
    // each cut off with "…", and a tag no wider than the 1000-pt box it is measured in.
    void longTextsShowWhatTheRowHolds()
    {
        useWidth(375);
        NewsCell cell;
        cell.resize(375, 90);
        QVariantMap item = newsItem();
        // 5 characters repeated 20000 times gives 100,000; the summary is 6 x 16667 = 100,002, and
        // the type name 2 x 50000 = 100,000.
        item.insert("title", QStringLiteral("很长的标题").repeated(20000));
        item.insert("description", QStringLiteral("很长的摘要，").repeated(16667));
        item.insert("typename", QStringLiteral("类型").repeated(50000));
        cell.bindData(item);
        QVERIFY(cell.newsTitleLabel()->displayedText().endsWith(QChar(0x2026)));
        QVERIFY(!cell.newsTitleLabel()->displayedText().contains(QLatin1Char('\n')));
        const QStringList summary = cell.contentLabel()->displayedLines();
        QCOMPARE(summary.size(), 2);
        QVERIFY(summary.first().startsWith(QStringLiteral("很长的摘要")));
        QVERIFY(summary.last().endsWith(QChar(0x2026)));
        // The tag is capped by its 1000-point measuring box: 1000 plus 8 padding gives 1008.
        QCOMPARE(cell.newsTagLabelWidth(), 1008.0);
        QVERIFY(cell.contentLabel()->geometry().bottom() < cell.newsTagLabel()->geometry().top());

        // The long title of a search row is measured within 10,000 pt: a 100,000-character title
        // makes a row no taller than that measure, and the row shows the lines that fit, the last one
        // cut with "…".
        const QString longTitle = QStringLiteral("很长的标题，").repeated(16667);
        const QVariantMap headline{{"longtitle", longTitle},
                                   {"toutiao", QStringLiteral("荐").repeated(100000)}};
        const QFont font = Font::system(19, QFont::Light);
        // One line step is the font's line pitch plus the 8 spacing; n lines take n*step - 8, so
        // the largest n that fits within 10000 is (10000 + 8) / step rounded down. For a step of
        // 30 that gives 333 lines and a height of 9982.
        const qreal step = LineSpacedLabel::linePitch(font) + 8;
        const int fit = int((10000 + 8) / step);
        const qreal measured = fit * step - 8;
        // Checks the arithmetic: the measured height fits within 10000, and one more line would
        // not.
        QVERIFY(measured <= 10000 && measured + step > 10000);
        // The row height is the measured title plus the 49 the row adds.
        QCOMPARE(GameHeadlineCell::heightForData(headline), measured + 49);
        QVERIFY(GameHeadlineCell::heightForData(headline) <= 10000 + 49);
        GameHeadlineCell row;
        // The height is rounded up, so the row is never shorter than its measured height.
        row.resize(375, int(std::ceil(measured + 49)));
        row.bindData(headline);
        // The title label gets the measured height rounded to the nearest whole point.
        QCOMPARE(row.longTitleLabel()->height(), int(measured + 0.5));
        const QStringList lines = row.longTitleLabel()->displayedLines();
        QCOMPARE(lines.size(), fit);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        QVERIFY(longTitle.startsWith(lines.first()));
        QVERIFY(row.publishTimeLabel()->geometry().bottom() < int(std::ceil(measured + 49)));
        // The headline tag takes the same 1000-point cap but adds 2, not 8, giving 1002.
        QCOMPARE(row.tagLabelWidth(), 1002.0);
    }

    void videoItemsShowTheMarkAndNoTag()
    {
        useWidth(375);
        NewsCell cell;
        cell.resize(375, 90);
        QVariantMap item = newsItem();
        item.insert("type", "video");
        cell.bindData(item);
        QCOMPARE(cell.newsTagLabelWidth(), 0.0);
        // A video item drops the tag to width 0 and shows a 16-wide mark 5 points before where the
        // tag would start.
        QCOMPARE(cell.videoImageWidth(), 16.0);
        QCOMPARE(cell.videoImageLeadingToTagLabel(), 5.0);
        QVERIFY(cell.videoImageView()->isVisibleTo(&cell));
        // Binding a non-video item again on the same cell removes the mark and brings the tag
        // back.
        item.insert("type", "all");
        cell.bindData(item);
        QCOMPARE(cell.videoImageWidth(), 0.0);
        QVERIFY(cell.newsTagLabelWidth() > 0);
    }

    void missingAndWrongValuesShowEmptyText()
    {
        useWidth(320);
        NewsCell cell;
        cell.resize(320, 80);
        // Each field has the wrong type or is null: a null title, a list as the description, a
        // null click count and a dictionary as the type name.
        cell.bindData({{"title", QVariant()},
                       {"description", QVariantList{1, 2}},
                       {"click", QVariant()},
                       {"typename", QVariantMap{}}});
        QCOMPARE(cell.newsTitleLabel()->text(), QString());
        // A null click count leaves the number empty, but the "人浏览" suffix stays.
        QCOMPARE(cell.newsReplyNumLabel()->text(), QStringLiteral("人浏览"));
        QCOMPARE(cell.newsTagLabelWidth(), 0.0);
        QVERIFY(!cell.newsTitleLabel()->text().contains("null"));
        GameHeadlineCell headline;
        headline.bindData({});
        // An empty headline still joins source and time with two spaces, so both empty give just "
        // ".
        QCOMPARE(headline.publishTimeLabel()->text(), QStringLiteral("  "));
        NewsPicCell pictures;
        // A "showitem" that is not a list loads no picture into any strip view.
        pictures.bindData({{"showitem", "not a list"}});
        for (ImageView *view : pictures.cellImages())
            QVERIFY(view->imageURL().isEmpty());
    }

    void specialCellTagColour_data()
    {
        QTest::addColumn<QString>("color");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("hex") << "#2E8BCC" << QColor(46, 139, 204);
        // With no color the tag falls back to (255, 127, 2); an unparsable hex gives transparent
        // black, which is why rgba, alpha included, is compared.
        QTest::newRow("missing") << "" << QColor(255, 127, 2);
        QTest::newRow("bad hex") << "zzzzzz" << QColor(0, 0, 0, 0);
    }
    void specialCellTagColour()
    {
        QFETCH(QString, color);
        QFETCH(QColor, expected);
        useWidth(375);
        SpecialCell cell;
        QVariantMap item = newsItem();
        if (!color.isEmpty())
            item.insert("color", color);
        cell.bindData(item);
        QCOMPARE(cell.tagColor().rgba(), expected.rgba());
        QCOMPARE(cell.toNewsTagLabelSpace(), 5.0);
        QCOMPARE(cell.newsReplyNumLabel()->text(), QString()); // not filled
        QCOMPARE(cell.newsTitleLabel()->font().weight(), QFont::Light);
        item.insert("typename", "");
        cell.bindData(item);
        // Here an empty type name removes the 5-point space as well.
        QCOMPARE(cell.toNewsTagLabelSpace(), 0.0);
    }

    void picCellMeasures_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rowHeight");
        QTest::addColumn<int>("pictureHeight");
        QTest::newRow("320") << 320 << 118 << 73;
        QTest::newRow("375") << 375 << 134 << 87;
        // At 414 the strip pictures are 97 high in a 144 row.
        QTest::newRow("414") << 414 << 144 << 97;
    }
    void picCellMeasures()
    {
        QFETCH(int, width);
        QFETCH(int, rowHeight);
        QFETCH(int, pictureHeight);
        useWidth(width);
        auto cell = makeCell<NewsPicCell>(width, rowHeight);
        // The click count given as the string "12" is shown as "12人浏览".
        cell->bindData({{"title", "图集"}, {"click", "12"}});
        QCOMPARE(cell->imageHeight(), qreal(pictureHeight));
        for (ImageView *view : cell->cellImages()) {
            QCOMPARE(view->height(), pictureHeight);
            QVERIFY(cell->contentView()->rect().contains(view->geometry()));
        }
        QCOMPARE(cell->clickLabel()->text(), QStringLiteral("12人浏览"));
    }

    void headlineHeights_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("picture");
        QTest::newRow("320 with picture") << 320 << true;
        QTest::newRow("320 without") << 320 << false;
        QTest::newRow("375 with picture") << 375 << true;
        QTest::newRow("375 without") << 375 << false;
        QTest::newRow("414 with picture") << 414 << true;
        QTest::newRow("414 without") << 414 << false;
    }
    void headlineHeights()
    {
        QFETCH(int, width);
        QFETCH(bool, picture);
        useWidth(width);
        const QString title =
            "全球总决赛举办城市公布 决赛将在万人体育馆进行，可容纳一万两千名观众的场馆已经开始改造";
        QVariantMap item{{"longtitle", title}, {"source", "本站"}, {"timer", "06-16"}};
        if (picture)
            item.insert("litpic", "http://127.0.0.1:1/none.jpg");
        // With a picture the title uses 18 pt and a width of width - 145 (230 at 375); without one
        // it uses 19 pt and width - 30.
        const QFont font = Font::system(picture ? 18 : 19, QFont::Light);
        const qreal textWidth = picture ? width - 145 : width - 30;
        const qreal measured = LineSpacedLabel::measure(title, font, textWidth, 8).height();
        const qreal height = GameHeadlineCell::heightForData(item);
        // A row with a picture is at least 100 high; a row without one has no floor and can be
        // shorter.
        QCOMPARE(height, picture ? std::max<qreal>(measured + 49, 100) : measured + 49);
        // The one-argument form gives the same height as passing the window's width.
        QCOMPARE(GameHeadlineCell::heightForData(item, width), height);
        // The row lays the title out exactly as it was measured.
        GameHeadlineCell cell;
        cell.resize(width, int(std::ceil(height)));
        cell.bindData(item);
        QCOMPARE(cell.longTitleLabel()->height(), int(measured + 0.5));
        QVERIFY(cell.publishTimeLabel()->geometry().bottom() <= cell.height());
        QCOMPARE(cell.imageV()->isVisibleTo(&cell), picture);
        QCOMPARE(cell.longTitleLabel()->textFont().pixelSize(), picture ? 18 : 19);
        // The 15-point space before the picture is there only when the row has a picture.
        QCOMPARE(cell.contentSpaceToImageView(), picture ? 15.0 : 0.0);
    }

    void headlineWithoutPictureAndOneLineIsBelow100()
    {
        useWidth(375);
        const QVariantMap item{{"longtitle", "短标题"}};
        const qreal height = GameHeadlineCell::heightForData(item);
        // One line of title gives a single line pitch plus 49, and no title at all gives exactly
        // 49.
        QCOMPARE(height, LineSpacedLabel::linePitch(Font::system(19, QFont::Light)) + 49);
        QVERIFY(height < 100);
        QCOMPARE(GameHeadlineCell::heightForData({}), 49.0);
    }

    void headlineTagShowsTheSourceButNotTheTime()
    {
        useWidth(375);
        GameHeadlineCell cell;
        cell.bindData({{"longtitle", "标题"}, {"toutiao", "荐"}, {"source", "本站"}, {"timer", "06-16"}});
        QCOMPARE(cell.tagLabel()->text(), QStringLiteral("荐"));
        // A non-empty tag measures its text plus 2, so it is wider than 2.
        QVERIFY(cell.tagLabelWidth() > 2);
        // With a tag the time is dropped and the source follows two spaces; without a tag, source
        // and time are joined by two spaces.
        QCOMPARE(cell.publishTimeLabel()->text(), QStringLiteral("  本站"));
        cell.bindData(
            {{"longtitle", "标题"}, {"toutiao", QVariant()}, {"source", "本站"}, {"timer", "06-16"}});
        QCOMPARE(cell.tagLabelWidth(), 0.0);
        QCOMPARE(cell.publishTimeLabel()->text(), QStringLiteral("本站  06-16"));
    }

    void picturesLoadAndAReusedCellDropsTheOldRow()
    {
        // The virtual clock drives the fade-in, and the portal serves the cache URLs the cells
        // load from.
        VirtualClock clock;
        PortalFixture portal;
        QVERIFY(portal.isRunning());
        QTemporaryDir disk;
        // A fresh disk folder and an empty memory cache make every picture come from the portal,
        // so the request count further down counts the strip's own loads.
        ImageLoader::shared()->setDiskCacheFolder(disk.path());
        ImageLoader::shared()->clearMemory();
        useWidth(375);
        const QString cache = portal->baseUrl(Portal::Service::Cache);
        NewsCell cell;
        cell.resize(375, 90);
        QVariantMap slowRow = newsItem();
        slowRow.insert("litpic", cache + "/pic/special/slow.jpg");
        cell.bindData(slowRow);
        QVERIFY(cell.newsImageView()->isLoadingImage());
        // Reused for another row before the slow picture came.
        cell.prepareForReuse();
        QVERIFY(!cell.newsImageView()->hasImage());
        QVariantMap fastRow = newsItem();
        fastRow.insert("litpic", cache + "/pic/240x180/item-1002.jpg");
        cell.bindData(fastRow);
        QTRY_VERIFY(cell.newsImageView()->hasImage());
        // Decoded at the size the row shows it (aspect kept, covering the view), not at 240 x 180.
        const QSize shown = cell.newsImageView()->size();
        const QSize decoded = cell.newsImageView()->image().size();
        // The picture is decoded to cover the shown view at the 4:3 shape of 240 x 180, within one
        // step of rounding, e.g. 94 x 70 for a 93 x 70 view: 94*180 - 70*240 = 120, which is no
        // more than 240.
        QVERIFY2(decoded.width() >= shown.width() && decoded.height() >= shown.height() &&
                     decoded.width() < 240 && qAbs(decoded.width() * 180 - decoded.height() * 240) <= 240,
                 qPrintable(QStringLiteral("%1x%2").arg(decoded.width()).arg(decoded.height())));
        // The slow load is cancelled, not just ignored when it arrives.
        QCOMPARE(ImageLoader::shared()->activeLoadCount(), 0); // the slow one was given up
        clock.advance(300);                                    // the fade-in
        // A row without a picture shows none, not the last row's.
        QVariantMap bare = newsItem();
        bare.remove("litpic");
        cell.prepareForReuse();
        cell.bindData(bare);
        QVERIFY(!cell.newsImageView()->hasImage());

        NewsPicCell strip;
        QVariantList entries;
        for (int i = 0; i < 5; ++i)
            entries.append(QVariantMap{{"pic", cache + QStringLiteral("/pic/120x90/s%1.jpg").arg(i)}});
        strip.bindData({{"showitem", entries}});
        for (ImageView *view : strip.cellImages())
            QTRY_VERIFY(view->hasImage());
        int stripRequests = 0;
        for (const Portal::Request &request : portal->requests(Portal::Service::Cache))
            stripRequests += request.path.startsWith("/pic/120x90/") ? 1 : 0;
        // Five entries are bound, but only three requests reach the cache, one for each picture
        // the strip loads.
        QCOMPARE(stripRequests, 3); // the extra entries are ignored
        // With a single entry every strip view is left empty, including the first.
        strip.bindData({{"showitem", QVariantList{entries.first()}}});
        for (ImageView *view : strip.cellImages())
            QVERIFY(!view->hasImage()); // one entry: no picture
    }
};

QTEST_MAIN(TestNewsCells)
#include "tst_news_cells.moc"
