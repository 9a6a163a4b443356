// The cosplay tab against the stand-in portal over real HTTP, on the virtual clock: the index and its
// sections, the album lists and their paging, and the album with its card, likes, favourite and
// comment count.
#include "Gallery/AlbumLikesClient.h"
#include "Gallery/CosCollectionCell.h"
#include "Gallery/CosDetailViewController.h"
#include "Gallery/CosImagesCollectionViewController.h"
#include "Gallery/CosIndexViewController.h"
#include "Gallery/CosListViewController.h"
#include "Gallery/CosTableViewCell.h"

#include "Articles/CollectListViewController.h"
#include "Articles/CommentClient.h"
#include "Articles/NewsCommentViewController.h"
#include "Common/EWPullToRefreshView.h"
#include "Common/QXCommon.h"
#include "Common/RetriedRequest.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "Foundation/DataFolder.h"
#include "Foundation/Scheduler.h"
#include "Foundation/UserDefaults.h"
#include "PointerDrag.h"
#include "PortalFixture.h"
#include "PushedOverRoot.h"
#include "ScreenTestHelpers.h"
#include "Services/FolderPhotoAlbum.h"
#include "Services/Services.h"
#include "TestDataFolder.h"
#include "UI/Button.h"
#include "UI/CollectionView.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/PageViewController.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/Window.h"
#include "Wait.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace ScreenTestHelpers;

const QString kSectionsPath = QStringLiteral("/app/?class=cos&type=indextitle");
const QString kLikesPath = QStringLiteral("/comment2/api/vote_new.ashx");

// A screen as the root of a navigation controller in a window of the given width.
struct Shown
{
    explicit Shown(ViewController *screen, int width = 375) : window(QSize(width, 667))
    {
        nav = new NavigationController(screen);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
    }
    Window window;
    NavigationController *nav = nullptr;
};

// An album pushed above a root screen, so that its back button pops it.
struct PushedAlbum : PushedOverRoot<CosDetailViewController>
{
    explicit PushedAlbum(const QString &aid, const QString &typechild = "cos", int width = 375)
        : PushedOverRoot({{"aid", aid}, {"typechild", typechild}}, QSize(width, 667))
    {}
};

int likeAdds(PortalFixture &portal)
{
    int adds = 0;
    for (const Portal::Request &request : portal->requests(Portal::Service::Comment, kLikesPath))
        adds += request.queryValue("type") == "add";
    return adds;
}

QByteArray sections(int count)
{
    QJsonArray entries;
    for (int i = 0; i < count; ++i)
        entries.append(QJsonObject{{"key", QString("分区%1").arg(i)},
                                   {"value", QString("http://127.0.0.1:1/list%1").arg(i)}});
    return QJsonDocument(QJsonArray{QJsonObject{{"key", entries}}}).toJson(QJsonDocument::Compact);
}

} // namespace

class TestCosplay : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { flushDeletes(); }

    // The index builds a page per section it is given, at most two; none is bad data and the next
    // appearance asks again.
    void indexSections_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("dataError");
        QTest::newRow("three sections (the portal's)")
            << QByteArray() << QStringList{"精选COS", "最新COS"} << false;
        QTest::newRow("two") << sections(2) << QStringList{"分区0", "分区1"} << false;
        QTest::newRow("one") << sections(1) << QStringList{"分区0"} << false;
        QTest::newRow("none") << sections(0) << QStringList{} << true;
        QTest::newRow("not an array") << QByteArray(R"({"key": []})") << QStringList{} << true;
        QTest::newRow("entries not dictionaries")
            << QByteArray(R"([{"key": [1, "x"]}])") << QStringList{} << true;
    }
    void indexSections()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, titles);
        QFETCH(bool, dataError);
        TestDataFolder folder;
        PortalFixture portal;
        if (!answer.isEmpty())
            portal->setFailure(kSectionsPath, Portal::Failure::custom(answer));
        VirtualClock clock;
        auto *index = new CosIndexViewController;
        Shown shown(index);
        WAIT_VERIFY((dataError ? hudTexts(index->view()).contains("数据错误") : !index->needFetchData()) &&
                    inFlight() == 0);
        QCOMPARE(index->cosListViewControllerArray().size(), titles.size());
        QCOMPARE(index->needFetchData(), dataError);
        QCOMPARE(hudTexts(index->view()).contains("数据错误"), dataError);
        if (dataError) {
            QVERIFY(!index->segmentedControl());
            // The next appearance asks again.
            const int asked = int(portal->requests(Portal::Service::Api, "/app/").size());
            index->beginAppearanceTransition(false, false);
            index->endAppearanceTransition();
            index->beginAppearanceTransition(true, false);
            index->endAppearanceTransition();
            WAIT_VERIFY(inFlight() == 0 && !index->isFetching());
            QCOMPARE(int(portal->requests(Portal::Service::Api, "/app/").size()), asked + 1);
            return;
        }
        QCOMPARE(index->segmentedControl()->items(), titles);
        QCOMPARE(index->indexOfPageOnScreen(), 0);
        auto *first = qobject_cast<CosListViewController *>(index->cosListViewControllerArray().first());
        QVERIFY(first);
        QCOMPARE(first->cosNavigationController(), shown.nav);
        QCOMPARE(first->parameters().value("appver").toString(), QStringLiteral("2.0"));
    }

    // The first page loads when the list first comes on screen; further pages of 10, 10 and 9 rows
    // follow, and after the short page no further one is offered. A tab tap moves to the other page.
    void listsPageThroughSections()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        auto *index = new CosIndexViewController;
        Shown shown(index);
        WAIT_VERIFY(index->cosListViewControllerArray().size() == 2);
        auto *list = qobject_cast<CosListViewController *>(index->cosListViewControllerArray().at(0));
        clock.advance(1000);
        WAIT_VERIFY(list->list().size() == 10 && inFlight() == 0);
        QVERIFY(list->tableView()->showsInfiniteScrolling());
        for (const int expected : {20, 29}) {
            list->infiniteScroll();
            WAIT_VERIFY(list->list().size() == expected && inFlight() == 0);
        }
        QVERIFY(!list->tableView()->showsInfiniteScrolling());
        QCOMPARE(list->tableView()->numberOfRowsInSection(0), 29);

        index->onSelectedIndex(1, index->segmentedControl());
        clock.advance(1000);
        QCOMPARE(index->indexOfPageOnScreen(), 1);
        auto *second = qobject_cast<CosListViewController *>(index->cosListViewControllerArray().at(1));
        WAIT_VERIFY(second->list().size() == 10 && inFlight() == 0);
        QCOMPARE(second->list().first().toMap().value("aid").toString(), QStringLiteral("3013"));

        // A tapped album is pushed with the whole row.
        second->didSelectRowAtIndexPath(second->tableView(), IndexPath{0, 0});
        clock.advance(1000);
        auto *album = qobject_cast<CosDetailViewController *>(shown.nav->topViewController());
        QVERIFY(album);
        QCOMPARE(album->aid(), QStringLiteral("3013"));
        QCOMPARE(album->typechild(), QStringLiteral("cos"));
        WAIT_VERIFY(album->hasNewsData() && inFlight() == 0);
    }

    // A list answer of another shape changes nothing: the rows listed stay, the header stops, no
    // message shows, and the next pull lists the albums again.
    void misshapenListAnswerChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("further");
        QTest::newRow("data as an array, refresh") << QByteArray(R"({"data": [{"aid": "1"}]})") << false;
        QTest::newRow("no list, refresh") << QByteArray(R"({"data": {"rows": []}})") << false;
        QTest::newRow("list not an array, refresh") << QByteArray(R"({"data": {"list": {}}})") << false;
        QTest::newRow("an array, refresh") << QByteArray(R"([{"aid": "1"}])") << false;
        QTest::newRow("data as an array, further page") << QByteArray(R"({"data": [{"aid": "1"}]})") << true;
        QTest::newRow("list null, further page") << QByteArray(R"({"data": {"list": null}})") << true;
    }
    void misshapenListAnswerChangesNothing()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, further);
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        auto *index = new CosIndexViewController;
        Shown shown(index);
        WAIT_VERIFY(index->cosListViewControllerArray().size() == 2);
        auto *list = qobject_cast<CosListViewController *>(index->cosListViewControllerArray().at(0));
        clock.advance(1000);
        WAIT_VERIFY(list->list().size() == 10 && inFlight() == 0);
        const QVariantList before = list->list();
        const int requests = int(portal->requests().size());

        portal->setFailure("/app/?class=cos&type=list", Portal::Failure::custom(answer));
        PointerDrag pointer(&shown.window);
        if (further)
            list->infiniteScroll();
        else
            pointer.key(Qt::Key_F5); // the keyboard's refresh
        clock.advance(1000);
        WAIT_VERIFY(portal->requests().size() > requests && inFlight() == 0);
        clock.advance(100);
        QCOMPARE(list->list(), before);
        QCOMPARE(list->tableView()->numberOfRowsInSection(0), 10);
        QVERIFY(list->tableView()->showsInfiniteScrolling());
        QVERIFY(!hudTexts(list->view()).contains("数据错误"));
        QCOMPARE(PullToRefresh::pullToRefreshView(list->tableView())->state(),
                 uint(EWPullToRefreshView::Stopped));

        portal->clearFailures();
        clock.advance(1000);
        pointer.key(Qt::Key_F5);
        clock.advance(1000);
        WAIT_VERIFY(portal->requests().size() > requests + 1 && inFlight() == 0);
        QCOMPARE(list->list(), before);
    }

    void albumRowHeights_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("320") << qreal(320) << 226.0;
        QTest::newRow("375") << qreal(375) << 256.9375;
        QTest::newRow("414") << qreal(414) << 278.875;
    }
    void albumRowHeights()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, expected);
        QCOMPARE(CosListViewController::rowHeight(width), expected);
    }

    // A picture's row: its height scaled to the screen's width, plus 1; a size without a positive
    // width or height gives a square row.
    void pictureRowHeights_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("640x960 at 320")
            << QByteArray(R"({"width": 640, "height": 960})") << qreal(320) << 481.0;
        QTest::newRow("numeric text")
            << QByteArray(R"({"width": "640", "height": "960"})") << qreal(320) << 481.0;
        QTest::newRow("960x640 at 375")
            << QByteArray(R"({"width": 960, "height": 640})") << qreal(375) << 251.0;
        QTest::newRow("no width") << QByteArray(R"({"height": 960})") << qreal(320) << 320.0;
        QTest::newRow("zero width") << QByteArray(R"({"width": 0, "height": 960})") << qreal(375) << 375.0;
        QTest::newRow("negative height")
            << QByteArray(R"({"width": 640, "height": -5})") << qreal(320) << 320.0;
        QTest::newRow("text width") << QByteArray(R"({"width": "wide", "height": 960})") << qreal(320)
                                    << 320.0;
        QTest::newRow("no info") << QByteArray("null") << qreal(414) << 414.0;
    }
    void pictureRowHeights()
    {
        QFETCH(QByteArray, info);
        QFETCH(qreal, width);
        QFETCH(qreal, expected);
        const QJsonValue value = QJsonDocument::fromJson("[" + info + "]").array().at(0);
        const QVariantMap picture{{"pic", "http://127.0.0.1:1/a.jpg"}, {"info", value.toVariant()}};
        QCOMPARE(CosDetailViewController::rowHeightForPicture(picture, width), expected);
    }

    // A section whose list address is missing or not a web address asks nothing: its header stops at
    // once and "数据错误" says why the page stays empty.
    void sectionWithoutWebAddress_data()
    {
        QTest::addColumn<QVariant>("url");
        QTest::newRow("ftp") << QVariant("ftp://127.0.0.1/list");
        QTest::newRow("missing") << QVariant();
        QTest::newRow("a number") << QVariant(7);
    }
    void sectionWithoutWebAddress()
    {
        QFETCH(QVariant, url);
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        auto *list = new CosListViewController;
        QVariantMap data;
        if (url.isValid())
            data.insert("url", url);
        list->bindData(data);
        Shown shown(list);
        clock.advance(1000);
        QCOMPARE(PullToRefresh::pullToRefreshView(list->tableView())->state(),
                 uint(EWPullToRefreshView::Stopped));
        QVERIFY(hudTexts(list->view()).contains("数据错误"));
        QVERIFY(portal->requests().isEmpty());
        QVERIFY(list->list().isEmpty());
    }

    void barMeasures()
    {
        QCOMPARE(CosDetailViewController::buttonSpacing(320), 32.0);
        QCOMPARE(CosDetailViewController::buttonSpacing(375), 43.0);
        QCOMPARE(CosDetailViewController::buttonSpacing(414), 55.0);
        QCOMPARE(CosDetailViewController::buttonSpacing(500), 32.0);
        QCOMPARE(CosDetailViewController::replyCountText(0), QString());
        QCOMPARE(CosDetailViewController::replyCountWidth(""), 0.0);
        QCOMPARE(CosDetailViewController::replyCountText(5), QStringLiteral("5"));
        QVERIFY(CosDetailViewController::replyCountWidth("5") >= 14);
        QVERIFY(CosDetailViewController::replyCountWidth("12345") >
                CosDetailViewController::replyCountWidth("5"));

        // The bar's ground: clear above the band beside the disc, white in the band and the disc, and a
        // clear ring between the disc and the band's notch.
        const QImage image = CosDetailViewController::creatBackgroundImage(320, 2).toImage();
        QCOMPARE(image.size(), QSize(640, 166));
        QCOMPARE(image.pixelColor(20, 20).alpha(), 0);         // (10, 10): above the band
        QVERIFY(image.pixelColor(20, 120).alpha() > 230);      // (10, 60): in the band
        QVERIFY(image.pixelColor(320, 68).alpha() > 230);      // (160, 34): the disc's centre
        QCOMPARE(image.pixelColor(320, 68 + 69).alpha(), 0);   // (160, 68.5): in the ring
        QVERIFY(image.pixelColor(320, 68 + 80).alpha() > 230); // (160, 74): the band under the notch
    }

    // A "cos" album shows its card and its pictures; the count badge follows the comment count.
    void albumWithCard()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedAlbum pushed("3001", "cos", 320);
        CosDetailViewController *album = pushed.page;
        WAIT_VERIFY(album->hasNewsData() && album->likeCount() >= 0 && inFlight() == 0);
        QVERIFY(album->infoView());
        QCOMPARE(album->cosTitleLabel()->text(), QStringLiteral("霜月游侠cosplay：雪原上的冰霜射手"));
        QCOMPARE(album->cnLabel()->text(), QStringLiteral("CN: 雪团子"));
        QCOMPARE(album->syLabel()->text(), QStringLiteral("摄影: 北风"));
        QCOMPARE(album->hzLabel()->text(), QStringLiteral("化妆: 小鹿"));
        QCOMPARE(album->tableView()->numberOfRowsInSection(0), 6);
        QCOMPARE(album->heightForRowAtIndexPath(album->tableView(), IndexPath{0, 0}), 481.0); // 640 x 960
        QCOMPARE(album->likeCountLabel()->text(), QString::number(album->likeCount()));
        QCOMPARE(album->domain(), QStringLiteral("cos"));
        QCOMPARE(album->replyCountLabel()->text(),
                 CosDetailViewController::replyCountText(album->replyCount()));
        QCOMPARE(album->replyCountLabel()->cornerRadius(), 7.0);
        // The pictures show through a clear bar.
        NavigationBar *bar = pushed.nav->navigationBar();
        QVERIFY(bar->isTranslucent());
        QVERIFY(!bar->backgroundImage().isNull());
        QCOMPARE(bar->backgroundImage().pixelColor(0, 0).alpha(), 0);

        // A tap on a picture hides the bars and the card; another shows them again.
        album->tapHandler();
        clock.advance(500);
        QVERIFY(pushed.nav->isNavigationBarHidden());
        album->tapHandler();
        clock.advance(500);
        QVERIFY(!pushed.nav->isNavigationBarHidden());

        // The comments open with the album's thread.
        album->commentButton()->click();
        clock.advance(1000);
        auto *comments = qobject_cast<NewsCommentViewController *>(pushed.nav->topViewController());
        QVERIFY(comments);
        QCOMPARE(comments->aid(), QStringLiteral("3001"));
        QCOMPARE(comments->titleText(), album->titleText());
        pushed.nav->popViewControllerAnimated(false);
        WAIT_VERIFY(inFlight() == 0);

        // The back button of the bar pops the album.
        album->backButton()->click();
        clock.advance(1000);
        QCOMPARE(pushed.nav->viewControllers().size(), 1);
    }

    void cos1HasNoCard()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedAlbum pushed("3002", "cos1");
        WAIT_VERIFY(pushed.page->hasNewsData() && inFlight() == 0);
        QVERIFY(!pushed.page->infoView());
        QCOMPARE(pushed.page->tableView()->numberOfRowsInSection(0), 4);
    }

    // An answer that is no item shows "数据错误"; the controls wait for an item.
    void badAlbumAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("empty array") << QByteArray("[]");
        QTest::newRow("element 0 a number") << QByteArray(R"([1, {"title": "x"}])");
        QTest::newRow("object") << QByteArray(R"({"title": "x"})");
    }
    void badAlbumAnswers()
    {
        QFETCH(QByteArray, answer);
        TestDataFolder folder;
        PortalFixture portal;
        portal->setFailure("/app/?aid=3001", Portal::Failure::custom(answer));
        VirtualClock clock;
        PushedAlbum pushed("3001");
        WAIT_VERIFY(hudTexts(pushed.page->view()).contains("数据错误") && inFlight() == 0);
        QVERIFY(!pushed.page->hasNewsData());
        QCOMPARE(pushed.page->tableView()->numberOfRowsInSection(0), 0);
        pushed.page->like();
        pushed.page->save();
        QVERIFY(inFlight() == 0);
        QVERIFY(QXCommon::getCollectDataForId("3001").isEmpty());
    }

    // Likes: refused before the read answered; once per screen after a like; a failed like is never
    // answered with an earlier stored "true"; a refused like says so.
    void likes()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        // The read fails at first: no like goes out while the count is unknown.
        portal->setFailure(kLikesPath + "?type=get", Portal::Failure::serverError());
        {
            PushedAlbum pushed("3001");
            CosDetailViewController *album = pushed.page;
            WAIT_VERIFY(album->hasNewsData() && AlbumLikesClient::hasPendingRetry(album));
            QCOMPARE(album->likeCount(), -1);
            album->likeButton()->click();
            WAIT_VERIFY(inFlight() == 0);
            QCOMPARE(likeAdds(portal), 0);
            // The read is asked again 5 s later, once.
            portal->clearFailure(kLikesPath + "?type=get");
            clock.advance(RetriedRequest::kRetryMs);
            WAIT_VERIFY(album->likeCount() >= 0 && inFlight() == 0);
            QVERIFY(!AlbumLikesClient::hasPendingRetry(album));
            const qint64 before = album->likeCount();

            album->likeButton()->click();
            album->likeButton()->click(); // while the first is on its way
            WAIT_VERIFY(album->hasLiked() && inFlight() == 0);
            QCOMPARE(album->likeCountLabel()->text(), QString::number(before + 1));
            album->likeButton()->click();
            WAIT_VERIFY(inFlight() == 0);
            QCOMPARE(likeAdds(portal), 1);
            clock.advance(CosDetailViewController::kLikeAnimationMs + 100);
            QCOMPARE(album->likeCountLabel()->text(), QString::number(before + 1));
        }
        flushDeletes();
        {
            // A new screen may like again; this time the add fails.
            portal->setFailure(kLikesPath + "?type=add", Portal::Failure::serverError());
            PushedAlbum pushed("3001");
            CosDetailViewController *album = pushed.page;
            WAIT_VERIFY(album->likeCount() >= 0 && inFlight() == 0);
            album->likeButton()->click();
            WAIT_VERIFY(hudTexts(album->view()).contains("点赞失败,请重试"));
            QVERIFY(!album->hasLiked());
            // Refused by the service.
            portal->setFailure(kLikesPath + "?type=add",
                               Portal::Failure::custom(R"({"result": "false", "msg": "no"})"));
            clock.advance(2000);
            album->likeButton()->click();
            WAIT_VERIFY(hudTexts(album->view()).contains("点赞失败"));
            QVERIFY(!album->hasLiked());
        }
        flushDeletes();
        QCOMPARE(likeAdds(portal), 3);
    }

    // Retries of the count and the likes read: one pending each, none once the screen is gone.
    void retriesEndWithTheScreen()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        portal->setFailure(kLikesPath, Portal::Failure::serverError());
        portal->setFailure("/comment2/api/count.ashx", Portal::Failure::serverError());
        QPointer<CosDetailViewController> album;
        {
            PushedAlbum pushed("3003");
            album = pushed.page;
            WAIT_VERIFY(album->hasNewsData() && AlbumLikesClient::hasPendingRetry(album) &&
                        CommentClient::hasPendingCountRetry(album));
            album->requestLikeCount();
            album->requsetReplyCount();
            WAIT_VERIFY(inFlight() == 0 && AlbumLikesClient::hasPendingRetry(album) &&
                        CommentClient::hasPendingCountRetry(album));
            const int asked = int(portal->requests(Portal::Service::Comment).size());
            clock.advance(RetriedRequest::kRetryMs);
            WAIT_VERIFY(inFlight() == 0);
            QCOMPARE(int(portal->requests(Portal::Service::Comment).size()), asked + 2);
        }
        flushDeletes();
        QVERIFY(!album);
        const int asked = int(portal->requests(Portal::Service::Comment).size());
        clock.advance(4 * RetriedRequest::kRetryMs);
        WAIT_VERIFY(inFlight() == 0);
        QCOMPARE(int(portal->requests(Portal::Service::Comment).size()), asked);
    }

    // The favourite toggles with its messages and keeps the record the favourites list reads.
    void favourite()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedAlbum pushed("3004");
        CosDetailViewController *album = pushed.page;
        WAIT_VERIFY(album->hasNewsData() && inFlight() == 0);
        QVERIFY(!album->isCollected());
        album->collectButton()->click();
        QVERIFY(hudTexts(album->view()).contains("已收藏"));
        QVERIFY(album->isCollected());
        const QVariantMap record = QXCommon::getCollectDataForId("3004");
        QCOMPARE(record.value("collectType").toString(), QStringLiteral("news"));
        QCOMPARE(record.value("typechild").toString(), QStringLiteral("cos"));
        QCOMPARE(record.value("title").toString(), album->titleText());
        clock.advance(2000);
        album->collectButton()->click();
        QVERIFY(hudTexts(album->view()).contains("已取消收藏"));
        QVERIFY(QXCommon::getCollectDataForId("3004").isEmpty());
    }

    // The star on an album whose answer carries a page address of 17 MB (of "&", 85 MB once written as
    // XML) and a summary of 4 MB: the favourite keeps its bounded fields only, the defaults file stays
    // small, and at the next start the earlier favourite, the new one and the other settings are there.
    void aHugeItemLeavesTheOtherFavouritesReadable()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        QXCommon::cacheSearchKeyword(QStringLiteral("剑圣"));
        const auto tapStar = [&clock](PushedAlbum &pushed) {
            WAIT_VERIFY(pushed.page->hasNewsData() && inFlight() == 0);
            clock.advance(1000);
            QWidget *window = &pushed.window;
            QWidget *star = pushed.page->collectButton();
            PointerDrag(window).click(star->mapTo(window, star->rect().center()));
            QVERIFY(pushed.page->isCollected());
            QVERIFY(hudTexts(pushed.page->view()).contains("已收藏"));
        };
        {
            PushedAlbum earlier("3001");
            tapStar(earlier);
        }
        if (QTest::currentTestFailed())
            return;
        flushDeletes();
        const QJsonObject item{
            {"aid", "3004"},
            {"type", "pic"},
            {"typechild", "cos"},
            {"title", "COS：花间剑士 春日限定"},
            {"html5", "http://127.0.0.1:1/cos/3004.html?" + QString(17 << 20, QLatin1Char('&'))},
            {"description", QString(4 << 20, QChar(0x957f))},
            {"click", "5830"},
            {"litpic", "http://127.0.0.1:1/cos/3004.jpg"},
            {"content", QJsonArray{QJsonObject{{"pic", "http://127.0.0.1:1/cos/3004-1.jpg"},
                                               {"info", QJsonObject{{"width", 640}, {"height", 960}}}}}}};
        portal->setFailure(
            "/app/?aid=3004",
            Portal::Failure::custom(QJsonDocument(QJsonArray{item}).toJson(QJsonDocument::Compact)));
        {
            PushedAlbum huge("3004");
            tapStar(huge);
        }
        if (QTest::currentTestFailed())
            return;
        flushDeletes();
        QVERIFY(UserDefaults::standard().flush());
        QVERIFY(QFileInfo(DataFolder::preferencesFile()).size() < 64 * 1024);

        // The next start reads the file whole.
        UserDefaults::resetStandard();
        QVERIFY(DataFolder::asideCopies(DataFolder::preferencesFile(), "unreadable").isEmpty());
        QCOMPARE(QXCommon::getAllSearchKeywords().toList(), QVariantList{"剑圣"});
        QCOMPARE(QXCommon::getCollectDataForId("3001").value("typechild").toString(), QString("cos"));
        const QVariantMap kept = QXCommon::getCollectDataForId("3004");
        QCOMPARE(kept.value("title").toString(), QString("COS：花间剑士 春日限定"));
        QCOMPARE(kept.value("typechild").toString(), QString("cos"));
        QCOMPARE(kept.value("collectType").toString(), QString("news"));
        QVERIFY(!kept.contains("html5")); // an address this long leads nowhere: left out
        QCOMPARE(kept.value("description").toString(), QString(QXCommon::kFavouriteTextLimit, QChar(0x957f)));
        QCOMPARE(CollectListViewController::recordsOfType(QXCommon::getAllCollect(), "news").size(), 2);
    }

    // With the bars hidden by a click on a picture, a click where the favourite star or the back
    // button was reaches the pictures (and shows the bars again): it neither stores a favourite nor
    // pops the album.
    void hiddenBarsTakeNoClicks()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        PushedAlbum pushed("3004");
        QPointer<CosDetailViewController> album = pushed.page;
        WAIT_VERIFY(album->hasNewsData() && inFlight() == 0);
        clock.advance(1000);
        QWidget *window = &pushed.window;
        const auto centreOf = [window](QWidget *widget) {
            return widget->mapTo(window, widget->rect().center());
        };
        const QPoint star = centreOf(album->collectButton());
        const QPoint back = centreOf(album->backButton());
        PointerDrag pointer(window);
        QCOMPARE(pointer.hit(star), album->collectButton());
        QCOMPARE(pointer.hit(back), album->backButton());
        pointer.click(QPoint(window->width() / 2, window->height() / 2));
        clock.advance(1000);
        QVERIFY(pushed.nav->isNavigationBarHidden());
        // The faded bar is still where it was: only its opacity keeps the clicks from it.
        QCOMPARE(album->collectButton()->mapTo(window, album->collectButton()->rect().center()), star);
        pointer.click(star);
        clock.advance(1000);
        QVERIFY(!album->isCollected());
        QVERIFY(QXCommon::getCollectDataForId("3004").isEmpty());
        QVERIFY(!pushed.nav->isNavigationBarHidden()); // the click reached the pictures
        pointer.click(QPoint(window->width() / 2, window->height() / 2));
        clock.advance(1000);
        QVERIFY(pushed.nav->isNavigationBarHidden());
        pointer.click(back);
        clock.advance(1000);
        flushDeletes();
        QVERIFY(album);
        QCOMPARE(pushed.nav->viewControllers().size(), 2);
        // Shown again, the star takes its click.
        pointer.click(star);
        QVERIFY(album->isCollected());
    }

    // The album's save button opens the grid (by name, in a navigation controller, bound with the
    // pictures); two marked pictures end up as two new files in the pictures folder.
    void albumSavesTwoPicturesIntoThePicturesFolder()
    {
        TestDataFolder folder;
        PortalFixture portal;
        VirtualClock clock;
        QTemporaryDir pictures;
        Services::setPhotoAlbum(std::make_unique<FolderPhotoAlbum>(pictures.path()));
        PushedAlbum pushed("3005");
        WAIT_VERIFY(pushed.page->hasNewsData() && inFlight() == 0);
        pushed.page->saveImagesButton()->click();
        clock.advance(1000);
        auto *presented = qobject_cast<NavigationController *>(pushed.nav->presentedViewController());
        QVERIFY(presented);
        auto *grid = qobject_cast<CosImagesCollectionViewController *>(presented->topViewController());
        QVERIFY(grid);
        const auto cell = [grid](int i) {
            return static_cast<CosCollectionCell *>(grid->collectionView()->cellForItemAtIndexPath({0, i}));
        };
        for (int i = 0; i < 2; ++i)
            WAIT_VERIFY(cell(i) && cell(i)->photoImageV()->hasImage());
        cell(0)->isSelectedButton()->click();
        cell(1)->isSelectedButton()->click();
        grid->saveButton()->click();
        const auto saved = [&pictures] {
            return QDir(pictures.path()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        };
        WAIT_VERIFY(saved().size() == 2);
        for (const QString &name : saved())
            QVERIFY(!QImage(QDir(pictures.path()).filePath(name)).isNull());
        clock.advance(CosImagesCollectionViewController::kCloseDelayMs + 1000);
        Services::reset();
    }
};

QTEST_MAIN(TestCosplay)
#include "tst_cosplay.moc"
