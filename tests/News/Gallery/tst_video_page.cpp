// The video page against the stand-in portal over real HTTP, on the virtual clock: its header and rows
// for every mix of episodes and recommendations, the player, the swipe to the comments, and a
// recommended video rebinding the page in place.
#include "Gallery/VideoViewController.h"

#include "Articles/NewsCommentViewController.h"
#include "Foundation/Scheduler.h"
#include "PortalFixture.h"
#include "PushedOverRoot.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"
#include "UI/Button.h"
#include "UI/NavigationController.h"
#include "UI/WebView.h"
#include "UI/Window.h"
#include "Wait.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTest>

namespace {

using namespace ScreenTestHelpers;

// A video page pushed on a navigation controller in a window of the given width.
struct PushedPage : PushedOverRoot<VideoViewController>
{
    explicit PushedPage(const QString &aid, int width = 375)
        : PushedOverRoot({{"aid", aid}}, QSize(width, 667))
    {}
    int commentScreens() const { return screensOf<NewsCommentViewController>(); }
};

int embeddedCommentScreens(VideoViewController *page)
{
    int count = 0;
    for (NewsCommentViewController *screen : page->findChildren<NewsCommentViewController *>())
        count += screen->parentViewController() == page;
    return count;
}

// An item answer of a video with `series` episodes (without player pages) and `recs` recommendations.
QJsonArray videoAnswer(int series, const QJsonValue &relevant, const QString &title = QStringLiteral("视频"))
{
    QJsonArray content;
    for (int i = 0; i < series; ++i)
        content.append(QJsonObject{{"title", QString("第%1集").arg(i + 1)}, {"text", "简介"}});
    QJsonObject item{{"aid", "9001"},
                     {"type", "video"},
                     {"title", title},
                     {"litpic", "http://127.0.0.1:1/v.jpg"},
                     {"content", content}};
    if (!relevant.isUndefined())
        item.insert("relevant", relevant);
    return QJsonArray{item};
}

QJsonArray recommendations(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"aid", QString::number(1001 + i)}, {"type", "news"}, {"title", "推荐"}});
    return list;
}

} // namespace

class TestVideoPage : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { flushDeletes(); }

    // The list's header and rows for each mix of episodes, recommendations and strip selection, at
    // each width class.
    void headerAndRows_data()
    {
        QTest::addColumn<int>("series");
        QTest::addColumn<int>("recs");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("strip");
        QTest::addColumn<QString>("label");
        QTest::addColumn<qreal>("headerHeight");
        QTest::addColumn<int>("rows");
        QTest::addColumn<qreal>("rowHeight");
        QTest::newRow("3+4, episodes") << 3 << 4 << 0 << 320 << true << "" << 40.0 << 2 << 80.0;
        QTest::newRow("3+4, recommendations") << 3 << 4 << 1 << 375 << true << "" << 40.0 << 4 << 90.0;
        QTest::newRow("2+1, recommendations") << 2 << 1 << 1 << 414 << true << "" << 40.0 << 1 << 95.0;
        QTest::newRow("1+4") << 1 << 4 << 0 << 320 << false << "为您推荐:" << 40.0 << 4 << 80.0;
        QTest::newRow("1+1") << 1 << 1 << 0 << 375 << false << "为您推荐:" << 40.0 << 1 << 90.0;
        QTest::newRow("2+0") << 2 << 0 << 0 << 414 << false << "系列视频:" << 40.0 << 1 << 95.0;
        QTest::newRow("1+0") << 1 << 0 << 0 << 375 << false << "" << 0.0 << 0 << 90.0;
        QTest::newRow("0+0") << 0 << 0 << 0 << 320 << false << "" << 0.0 << 0 << 80.0;
    }
    void headerAndRows()
    {
        QFETCH(int, series);
        QFETCH(int, recs);
        QFETCH(int, selected);
        QFETCH(int, width);
        QFETCH(bool, strip);
        QFETCH(QString, label);
        QFETCH(qreal, headerHeight);
        QFETCH(int, rows);
        QFETCH(qreal, rowHeight);
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage pushed("999999", width); // the portal has no such item
        VideoViewController *page = pushed.page;
        WAIT_VERIFY(inFlight() == 0 && hudTexts(page->view()).contains("数据错误"));
        page->bindResponseObject(videoAnswer(series, recommendations(recs), "一个视频"));
        QCOMPARE(page->videoTitleLabel()->text(), QStringLiteral("一个视频"));
        TableView *table = page->tableView();
        QCOMPARE(page->heightForHeaderInSection(table, 0), headerHeight);
        QCOMPARE(page->headerLabelText(), label);
        if (strip) {
            WAIT_VERIFY(page->seg());
            QCOMPARE(page->seg()->items(), (QStringList{"系列视频", "为您推荐"}));
            page->onSelectedIndex(selected, page->seg());
        } else {
            clock.advance(100);
            QVERIFY(!page->seg());
        }
        QCOMPARE(page->numberOfRowsInSection(table, 0), rows);
        QCOMPARE(table->numberOfRowsInSection(0), rows);
        QCOMPARE(page->heightForRowAtIndexPath(table, IndexPath{0, 0}), rowHeight);
        QCOMPARE(VideoViewController::headerHeight(width), width * 9.0 / 16 + 32);
        QCOMPARE(table->tableHeaderView()->height(), qRound(VideoViewController::headerHeight(width)));
    }

    // "relevant" null keeps the recommendations shown; a missing one empties them; the strip keeps its
    // selection across answers.
    void laterAnswers()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage pushed("999999");
        VideoViewController *page = pushed.page;
        WAIT_VERIFY(inFlight() == 0);
        page->bindResponseObject(videoAnswer(3, recommendations(4)));
        WAIT_VERIFY(page->seg());
        page->onSelectedIndex(1, page->seg());
        page->bindResponseObject(videoAnswer(3, QJsonValue::Null));
        QCOMPARE(page->videoRelevantData().size(), 4);
        QCOMPARE(page->segSelectedIndex(), 1);
        QVERIFY(!page->showsEpisodes());
        QCOMPARE(page->numberOfRowsInSection(page->tableView(), 0), 4);
        page->bindResponseObject(videoAnswer(3, QJsonValue::Undefined));
        QCOMPARE(page->videoRelevantData().size(), 0);
        // Each answer replaced the embedded comment screen: one is embedded.
        flushDeletes();
        QCOMPARE(embeddedCommentScreens(page), 1);
    }

    void badAnswers_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::newRow("empty array") << QJsonValue(QJsonArray());
        QTest::newRow("element 0 a text") << QJsonValue(QJsonArray{"x", QJsonObject{{"title", "t"}}});
        QTest::newRow("object") << QJsonValue(QJsonObject{{"title", "t"}});
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
    }
    void badAnswers()
    {
        QFETCH(QJsonValue, answer);
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage pushed("4001");
        VideoViewController *page = pushed.page;
        WAIT_VERIFY(page->hasNewsData() && inFlight() == 0);
        clock.advance(2000);
        const QVariantList series = page->videoSeriesData();
        page->bindResponseObject(answer);
        QVERIFY(hudTexts(page->view()).contains("数据错误"));
        QCOMPARE(page->videoSeriesData(), series);
        QCOMPARE(embeddedCommentScreens(page), 1);
    }

    // A leftward swipe ending 60 pt left springs back; one ending 80 pt left slides the comments in
    // and pushes one comment screen. Answers that came before embed one screen and one handler, so
    // the page moves by half the finger's way.
    void swipeThresholds_data()
    {
        QTest::addColumn<qreal>("distance");
        QTest::addColumn<int>("pushed");
        QTest::newRow("-60 springs back") << qreal(-60) << 0;
        QTest::newRow("-80 pushes") << qreal(-80) << 1;
    }
    void swipeThresholds()
    {
        QFETCH(qreal, distance);
        QFETCH(int, pushed);
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage shown("4003");
        VideoViewController *page = shown.page;
        WAIT_VERIFY(page->newsCommentViewController() && inFlight() == 0);
        // A pull asks for the item again: still one embedded screen.
        page->requseDataWithAid(page->aid());
        WAIT_VERIFY(inFlight() == 0);
        flushDeletes();
        QCOMPARE(embeddedCommentScreens(page), 1);
        QWidget *comments = page->newsCommentViewController()->view();
        const int w = page->view()->width();
        using S = VideoViewController::PanState;
        page->handlePanGesture(S::Began, {320, 200});
        page->handlePanGesture(S::Changed, {320 + distance, 200});
        QCOMPARE(page->view()->x(), qRound(distance / 2));
        // Relative to the page: while they slide the comments lie over it, not inside it.
        QCOMPARE(page->view()->mapFromGlobal(comments->mapToGlobal(QPoint())).x(), w + qRound(distance));
        page->handlePanGesture(S::Ended, {320 + distance, 200});
        clock.advance(CommentSlider::kSettleMs + 50);
        WAIT_COMPARE(shown.commentScreens(), pushed);
        clock.advance(1000);
        QCOMPARE(shown.commentScreens(), pushed);
        if (pushed == 0) {
            QCOMPARE(page->view()->x(), 0);
            QCOMPARE(comments->x(), w);
            return;
        }
        auto *screen = qobject_cast<NewsCommentViewController *>(shown.nav->topViewController());
        QVERIFY(screen);
        QCOMPARE(screen->aid(), QStringLiteral("4003"));
        shown.nav->popViewControllerAnimated(false);
        clock.advance(1000);
        QCOMPARE(page->view()->x(), 0);
        QCOMPARE(comments->x(), w);
    }

    // A recommended video rebinds the page in place: new id, item, count and embedded comments, and
    // the page stays on top. Other recommendations push their screens.
    void recommendationRebindsInPlace()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage shown("4001");
        VideoViewController *page = shown.page;
        WAIT_VERIFY(page->hasNewsData() && page->replyNumberButton() && inFlight() == 0);
        QCOMPARE(page->videoSeriesData().size(), 3);
        QCOMPARE(page->videoRelevantData().size(), 4);
        WAIT_VERIFY(page->seg());
        page->onSelectedIndex(1, page->seg());
        portal->clearRequests();

        page->didSelectRowAtIndexPath(page->tableView(), IndexPath{0, 0}); // 4002, a video
        WAIT_VERIFY(page->titleText() == QStringLiteral("新英雄“霜月游侠”技能演示") && inFlight() == 0);
        QCOMPARE(page->aid(), QStringLiteral("4002"));
        QCOMPARE(shown.nav->topViewController(), static_cast<ViewController *>(page));
        QCOMPARE(page->videoSeriesData().size(), 1);
        QCOMPARE(page->videoRelevantData().size(), 1);
        QCOMPARE(page->headerLabelText(), QStringLiteral("为您推荐:"));
        flushDeletes();
        QCOMPARE(embeddedCommentScreens(page), 1);
        QCOMPARE(page->newsCommentViewController()->aid(), QStringLiteral("4002"));
        bool countAsked = false;
        for (const Portal::Request &request :
             portal->requests(Portal::Service::Comment, "/comment2/api/count.ashx"))
            countAsked = countAsked || request.queryValue("aid") == "4002";
        QVERIFY(countAsked);

        // Back to 4001's recommendations: a picture set pushes the pager, news the article page.
        page->openNewsWithData({{"aid", "2001"}, {"type", "pic"}, {"title", "图集"}});
        clock.advance(1000);
        QCOMPARE(QByteArray(shown.nav->topViewController()->metaObject()->className()),
                 QByteArray("PicturePageViewController"));
        shown.nav->popViewControllerAnimated(false);
        page->openNewsWithData({{"aid", "1001"}, {"type", "news"}});
        clock.advance(1000);
        QCOMPARE(QByteArray(shown.nav->topViewController()->metaObject()->className()),
                 QByteArray("NewsDetailViewController"));
        shown.nav->popViewControllerAnimated(false);
        WAIT_VERIFY(inFlight() == 0);
        clock.advance(1000);
    }

    // The player plays the first episode's page; a tapped episode plays in the same web view.
    void playsEpisodes()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage shown("4001");
        VideoViewController *page = shown.page;
        WAIT_VERIFY(page->hasNewsData() && inFlight() == 0);
        QVERIFY(page->playerUrl().toString().endsWith("/video/4001-0.html"));
        QVERIFY(page->showsEpisodes());
        QWidget *player = page->newsWebView();
        page->didSelectRowAtIndexPath(page->tableView(), IndexPath{0, 1}); // episode 3
        QVERIFY(page->playerUrl().toString().endsWith("/video/4001-2.html"));
        QCOMPARE(page->newsWebView(), player);
        QCOMPARE(page->titleText(), QStringLiteral("夏季赛精彩集锦：第五周五杀时刻"));
        if (WebView::isEngineAvailable())
            WAIT_VERIFY(page->newsWebView()->title() == QStringLiteral("第五周五杀时刻（下）"));
        QCOMPARE(portal->requests(Portal::Service::Cache, "/video/4001-2.html").size() > 0,
                 WebView::isEngineAvailable());
    }

    // The stand-in portal's player page: the clip fills the player at every width, with no scroll
    // bars.
    void clipFillsThePlayer_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("320") << 320;
        QTest::newRow("375") << 375;
        QTest::newRow("414") << 414;
    }
    void clipFillsThePlayer()
    {
        if (!WebView::isEngineAvailable())
            QSKIP("no web engine in this build");
        QFETCH(int, width);
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage shown("4001", width);
        VideoViewController *page = shown.page;
        WAIT_VERIFY(page->hasNewsData() && inFlight() == 0);
        WebView *player = page->newsWebView();
        QVERIFY(player && player->isVisible());
        WAIT_VERIFY(player->title() == QStringLiteral("第五周五杀时刻（上）"));
        QVariant measures;
        bool done = false;
        player->evaluateJavaScript(
            "(function(){var r=document.querySelector('video').getBoundingClientRect();"
            "var d=document.documentElement;"
            "return [r.left,r.top,r.width,r.height,innerWidth,innerHeight,d.scrollWidth,d.scrollHeight];})()",
            [&](const QVariant &value) {
                measures = value;
                done = true;
            });
        WAIT_VERIFY(done);
        const QVariantList m = measures.toList();
        QCOMPARE(m.size(), 8);
        QCOMPARE(m.at(0).toDouble(), 0.0);
        QCOMPARE(m.at(1).toDouble(), 0.0);
        QCOMPARE(m.at(2).toDouble(), m.at(4).toDouble()); // as wide as the player
        QCOMPARE(m.at(3).toDouble(), m.at(5).toDouble()); // as tall as the player
        QCOMPARE(m.at(4).toInt(), player->width());
        QCOMPARE(m.at(6).toDouble(), m.at(4).toDouble()); // nothing to scroll
        QCOMPARE(m.at(7).toDouble(), m.at(5).toDouble());
    }

    // The strip's choice lasts only as long as the strip: after "为您推荐" and two recommended videos
    // (the second with two episodes and no recommendations) the episode is listed under "系列视频:".
    void stripChoiceEndsWithTheStrip()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage shown("4001");
        VideoViewController *page = shown.page;
        WAIT_VERIFY(page->hasNewsData() && inFlight() == 0);
        WAIT_VERIFY(page->seg());
        clock.advance(100);
        Button *recommended = page->seg()->buttonArray().at(1);
        QTest::mouseClick(recommended, Qt::LeftButton, {}, recommended->rect().center());
        QCOMPARE(page->numberOfRowsInSection(page->tableView(), 0), 4);
        for (const QString &next : {QStringLiteral("4002"), QStringLiteral("4003")}) {
            page->openNewsWithData({{"aid", next}, {"type", "video"}});
            WAIT_VERIFY(page->aid() == next && page->titleText() != QString() && inFlight() == 0 &&
                        page->newsData().value("aid").toString() == next);
        }
        QCOMPARE(page->headerLabelText(), QStringLiteral("系列视频:"));
        QVERIFY(page->showsEpisodes());
        QCOMPARE(page->tableView()->numberOfRowsInSection(0), 1);
    }

    // An answer without a list of episodes leaves none of the former video's: no rows, no player.
    void answerWithoutEpisodes_data()
    {
        QTest::addColumn<QJsonValue>("content");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("a text") << QJsonValue("第一集");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
    }
    void answerWithoutEpisodes()
    {
        QFETCH(QJsonValue, content);
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedPage shown("4001");
        VideoViewController *page = shown.page;
        WAIT_VERIFY(page->hasNewsData() && inFlight() == 0);
        QVERIFY(!page->playerUrl().isEmpty());
        QJsonObject item = videoAnswer(0, QJsonArray(), QStringLiteral("另一个视频")).first().toObject();
        item.remove("content");
        if (!content.isUndefined())
            item.insert("content", content);
        page->bindResponseObject(QJsonArray{item});
        QCOMPARE(page->videoTitleLabel()->text(), QStringLiteral("另一个视频"));
        QVERIFY(page->videoSeriesData().isEmpty());
        QCOMPARE(page->tableView()->numberOfRowsInSection(0), 0);
        QVERIFY(page->playerUrl().isEmpty());
        QCOMPARE(page->headerLabelText(), QString());
    }
};

int main(int argc, char *argv[])
{
    WebView::prepareApplication();
    QApplication app(argc, argv);
    TestVideoPage test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_video_page.moc"
