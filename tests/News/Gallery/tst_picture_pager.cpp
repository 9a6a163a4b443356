// The picture-set pager: its pages, bottom bar and count button, fed with answers on the virtual
// clock (the requests the screen sends on load go to the stand-in portal).
#include "Gallery/PicBottomView.h"
#include "Gallery/PicView.h"
#include "Gallery/PicturePageViewController.h"
#include "Gallery/PictureViewController.h"
#include "Gallery/RelevantPicViewController.h"

#include "Common/QXCommon.h"

#include "Foundation/Scheduler.h"
#include "PointerDrag.h"
#include "PortalFixture.h"
#include "ScreenTestHelpers.h"
#include "Services/FakeAnalytics.h"
#include "Services/FakePhotoAlbum.h"
#include "Services/FakeSocialClient.h"
#include "Services/FolderPhotoAlbum.h"
#include "Services/Services.h"
#include "TestDataFolder.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/Window.h"
#include "Wait.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {
// Builds `count` picture entries, each with a `pic` URL and a `text` caption numbered by its
// index. For example, `count` 12 gives p0.jpg to p11.jpg with captions ending 0 to 11.
// `positionWithBoldNumber` relies on the caption of index 11 ending in "11".
QJsonArray pictures(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"pic", QString("http://127.0.0.1:1/p%1.jpg").arg(i)},
                                {"text", QString("说明 %1").arg(i)}});
    return list;
}

// Wraps a single set object in a one-element array, because the pager reads element 0 of an array
// answer. `relevant` is inserted only when it is not Undefined. Undefined therefore models a
// missing key, while Null, a string or an empty array are stored as given and tested as separate
// cases.
QJsonArray setAnswer(int count, const QJsonValue &relevant)
{
    QJsonObject set{{"aid", 42},
                    {"title", "图集标题"},
                    {"content", pictures(count)},
                    {"domain", "news"},
                    {"murl", "http://m.example/42"}};
    if (!relevant.isUndefined())
        set.insert("relevant", relevant);
    return QJsonArray{set};
}

// Builds `count` related-set entries with aids 100, 101, … and an empty `litpic`.
QJsonArray related(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"aid", 100 + i}, {"litpic", ""}, {"title", QString("相关 %1").arg(i)}});
    return list;
}

// Members are constructed in declaration order (data, clock, portal, then window) before the
// constructor body runs. This means `prepare` already has a live portal, and `window` is built
// last with the requested size.
struct Screen
{
    // `prepare` sets the portal up before the pager asks for anything.
    explicit Screen(const QVariant &aid = 42, const std::function<void(PortalFixture &)> &prepare = {},
                    const QSize &size = Window::kDefaultSize)
        : window(size)
    {
        // Runs before the pager exists, so a failure set up here is in place for the very first
        // request the pager sends.
        if (prepare)
            prepare(portal);
        window.makeKeyAndVisible();
        // The services are installed before the pager is created and bound. `sharing` and `album`
        // keep raw pointers so tests can read what was recorded after each `unique_ptr` is moved
        // into Services.
        Services::setAnalytics(std::make_unique<FakeAnalytics>());
        auto social = std::make_unique<FakeSocialClient>();
        sharing = social.get();
        Services::setSocial(std::move(social));
        auto fake = std::make_unique<FakePhotoAlbum>();
        album = fake.get();
        Services::setPhotoAlbum(std::move(fake));
        pager = new PicturePageViewController;
        // The default aid 42 matches the aid in `setAnswer` and the id "42" the favourite test
        // looks up.
        pager->bindData({{"aid", aid}});
        nav = new NavigationController(pager);
        window.setRootViewController(nav);
        // Runs whatever the virtual clock already has due, then polls until no request is left in
        // flight.
        clock.flush();
        // The set and count requests sent on load have their answers before a test feeds its own.
        waitFor([] { return ScreenTestHelpers::inFlight() == 0; });
    }
    // The destructor body runs before the members are destroyed, so the services are reset while
    // window, portal, clock and data still exist.
    ~Screen() { Services::reset(); }

    // Returns the pager's first child controller as a picture page. It is nullptr both when there
    // are no pages and when the first one is another controller type.
    PictureViewController *page() const
    {
        const QList<ViewController *> pages = pager->viewControllers();
        return pages.isEmpty() ? nullptr : qobject_cast<PictureViewController *>(pages.first());
    }

    // Declaration order here is construction order; destruction runs in reverse, so the window
    // goes before the portal, clock and data folder.
    TestDataFolder data;
    VirtualClock clock;
    PortalFixture portal;
    Window window;
    NavigationController *nav = nullptr;
    PicturePageViewController *pager = nullptr;
    FakePhotoAlbum *album = nullptr;
    FakeSocialClient *sharing = nullptr;
};

// The index of a page, -1 for none, -2 for the related-sets page.
int indexOf(ViewController *page)
{
    if (!page)
        return -1;
    if (auto *picture = qobject_cast<PictureViewController *>(page))
        return int(picture->pageIndex());
    if (qobject_cast<RelevantPicViewController *>(page))
        return -2;
    // Any other controller type maps to -3, so an unexpected page type never matches the -1 or -2
    // a test expects.
    return -3;
}
} // namespace

// Each slot with a `_data` twin is run once per row that the twin adds. The others each build
// their own screen and fixtures.
class TestPicturePager : public QObject
{
    Q_OBJECT

private slots:
    void paging_data();
    void paging();
    void badAnswersShowNoPage_data();
    void badAnswersShowNoPage();
    void positionWithBoldNumber();
    void tapHidesBothBars();
    void countButtonColours();
    void countAnswerNotAnObject_data();
    void countAnswerNotAnObject();
    void savingNeedsAPicture();
    void setAddress();
    void opensASetFromThePortalAndSavesItsPicture();
    void portalSets_data();
    void portalSets();
    void shareCarriesTheSetPerPlatform_data();
    void shareCarriesTheSetPerPlatform();
    void favouriteToggleKeepsTheSource();
    void barIsClearAndSwipeBackOffWhileShown();
    void tapOnThePictureTogglesTheBars();
    void ctrlWheelZoomsThePicture();
    void captionKeepsAboveTheButtons_data();
    void captionKeepsAboveTheButtons();
    void presenterCloseButtonStaysAndDismisses();
};

// Each row gives a page index and the expected neighbours. For example, "last, related follow" is
// index 2 of 3, with 1 before it and -2 (the related-sets page) after it. Missing, null, non-array
// and empty `relevant` all leave nothing after the last picture.
void TestPicturePager::paging_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QJsonValue>("relevant");
    QTest::addColumn<int>("index"); // -2: the related-sets page
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("first of three") << 3 << QJsonValue(related(3)) << 0 << -1 << 1;
    QTest::newRow("middle") << 3 << QJsonValue(related(3)) << 1 << 0 << 2;
    QTest::newRow("last, related follow") << 3 << QJsonValue(related(3)) << 2 << 1 << -2;
    QTest::newRow("related page") << 3 << QJsonValue(related(3)) << -2 << -1 << -1;
    QTest::newRow("last, related missing") << 3 << QJsonValue(QJsonValue::Undefined) << 2 << 1 << -1;
    QTest::newRow("last, related null") << 3 << QJsonValue(QJsonValue::Null) << 2 << 1 << -1;
    QTest::newRow("last, related not an array") << 3 << QJsonValue("none") << 2 << 1 << -1;
    QTest::newRow("last, related empty") << 3 << QJsonValue(QJsonArray()) << 2 << 1 << -1;
    QTest::newRow("only picture") << 1 << QJsonValue(QJsonValue::Undefined) << 0 << -1 << -1;
}

// Pages are made with the static factory rather than by swiping, and are owned by `unique_ptr`
// because none of them is handed to the pager. The pager is only asked for the neighbours of a
// given page.
void TestPicturePager::paging()
{
    QFETCH(int, count);
    QFETCH(QJsonValue, relevant);
    QFETCH(int, index);
    QFETCH(int, before);
    QFETCH(int, after);
    Screen screen;
    screen.pager->bindAnswer(setAnswer(count, relevant));
    // Binding a good answer puts picture 0 on screen straight away.
    QCOMPARE(indexOf(screen.page()), 0);
    std::unique_ptr<ViewController> page;
    std::unique_ptr<ViewController> last(
        PictureViewController::pictureViewControllerForPageIndex(count - 1, screen.pager->picData()));
    // The related-sets page has no factory index, so it is obtained as the page after the last
    // picture. That is index `count - 1`, 2 for three pictures.
    if (index == -2)
        page.reset(screen.pager->viewControllerAfterViewController(screen.pager, last.get()));
    else
        page.reset(PictureViewController::pictureViewControllerForPageIndex(index, screen.pager->picData()));
    QCOMPARE(indexOf(page.get()), index);
    std::unique_ptr<ViewController> b(
        screen.pager->viewControllerBeforeViewController(screen.pager, page.get()));
    std::unique_ptr<ViewController> a(
        screen.pager->viewControllerAfterViewController(screen.pager, page.get()));
    QCOMPARE(indexOf(b.get()), before);
    QCOMPARE(indexOf(a.get()), after);
}

// Each row is a set answer the pager must reject: not an array, an empty array, an array whose
// first element is not an object, and null.
void TestPicturePager::badAnswersShowNoPage_data()
{
    QTest::addColumn<QJsonValue>("answer");
    QTest::newRow("object") << QJsonValue(QJsonObject{{"title", "x"}});
    QTest::newRow("empty array") << QJsonValue(QJsonArray());
    QTest::newRow("element 0 not an object") << QJsonValue(QJsonArray{1, 2});
    QTest::newRow("null") << QJsonValue(QJsonValue::Null);
}

void TestPicturePager::badAnswersShowNoPage()
{
    QFETCH(QJsonValue, answer);
    Screen screen;
    // The HUD may already show the error text from the requests sent on load. Counting before and
    // comparing with before + 1 checks that exactly one new message came from this bind.
    const qsizetype before = ScreenTestHelpers::hudTexts(screen.pager->view()).count("数据错误");
    screen.pager->bindAnswer(answer);
    QVERIFY(!screen.page());
    QCOMPARE(ScreenTestHelpers::hudTexts(screen.pager->view()).count("数据错误"), before + 1);
    // A start index outside the set makes no page.
    QVERIFY(PictureViewController::pictureViewControllerForPageIndex(-1, {QVariantMap()}) == nullptr);
    QVERIFY(PictureViewController::pictureViewControllerForPageIndex(1, {QVariantMap()}) == nullptr);
}

// Twelve pictures show progress as rich text with the current number in bold, "1/12" at first.
// Showing index 11 through the appear hook changes it to "12/12" and switches the caption to that
// picture's text.
void TestPicturePager::positionWithBoldNumber()
{
    Screen screen;
    screen.pager->bindAnswer(setAnswer(12, QJsonValue::Undefined));
    // Lets timers the bind scheduled on the virtual clock run before the labels are read.
    screen.clock.flush();
    QCOMPARE(screen.pager->currentIndex(), 0);
    QLabel *progress = screen.pager->bottomView()->progressLabel();
    QVERIFY(progress->text().contains("font-weight:bold\">1</span>/12"));
    QCOMPARE(progress->textFormat(), Qt::RichText);
    QCOMPARE(screen.pager->bottomView()->titleTextLabel()->text(), QString("图集标题"));
    QCOMPARE(screen.pager->bottomView()->descriptionLabel()->text(), QString("说明 0"));
    auto *last = PictureViewController::pictureViewControllerForPageIndex(11, screen.pager->picData());
    // Calls the appear hook directly instead of swiping. `last` is deleted by hand afterwards
    // because the pager never took it.
    screen.pager->pictureWillAppearInPicViewController(last);
    QVERIFY(progress->text().contains(">12</span>/12"));
    QCOMPARE(screen.pager->bottomView()->descriptionLabel()->text(), QString("说明 11"));
    delete last;
}

// Each `tapHandler` call toggles the navigation bar and the bottom bar together; two calls bring
// both back.
void TestPicturePager::tapHidesBothBars()
{
    Screen screen;
    screen.pager->bindAnswer(setAnswer(3, QJsonValue::Undefined));
    QVERIFY(!screen.nav->isNavigationBarHidden());
    screen.pager->tapHandler();
    QVERIFY(screen.nav->isNavigationBarHidden());
    QVERIFY(screen.pager->bottomView()->isHidden());
    screen.pager->tapHandler();
    QVERIFY(!screen.nav->isNavigationBarHidden());
    QVERIFY(!screen.pager->bottomView()->isHidden());
}

// The count button changes colour only after exactly `kRecolourDelayMs`. `advance` is cumulative:
// delay − 1 leaves the old colour, and one more millisecond reaches the delay and applies
// `kCountColor`. The title is built from the number passed to `bindReplyNumber`.
void TestPicturePager::countButtonColours()
{
    Screen screen;
    screen.pager->bindAnswer(setAnswer(3, related(2)));
    screen.pager->bindReplyNumber(7);
    Button *button = screen.pager->replyNumberButton();
    QVERIFY(button);
    QVERIFY(button->backgroundColor() != PicturePageViewController::kCountColor);
    screen.clock.advance(PicturePageViewController::kRecolourDelayMs - 1);
    QVERIFY(button->backgroundColor() != PicturePageViewController::kCountColor);
    screen.clock.advance(1);
    QCOMPARE(button->backgroundColor(), PicturePageViewController::kCountColor);
    QCOMPARE(button->title(), QString("7条评论"));
    // The related-sets page hides it; coming back shows it on the dark colour half a second later.
    // The back item is white over the pictures and takes the bar's tint over the white related page.
    BarButtonItem *back = screen.pager->navigationItem()->leftBarButtonItem();
    QVERIFY(back);
    QCOMPARE(back->tintColor(), QColor(Qt::white));
    // With `true` (the related page showing), the title changes, the bottom bar hides, and the
    // back item's tint becomes invalid so the bar's own tint applies.
    screen.pager->relevantPictureViewControllerWillShow(true);
    QCOMPARE(screen.pager->title(), QString("推荐图集"));
    QVERIFY(screen.pager->bottomView()->isHidden());
    QVERIFY(!back->tintColor().isValid());
    screen.pager->relevantPictureViewControllerWillShow(false);
    QVERIFY(!screen.pager->bottomView()->isHidden());
    QCOMPARE(back->tintColor(), QColor(Qt::white));
    // A full delay after coming back, the button takes `kCountReturnedColor`, a different constant
    // from the one applied on first load.
    screen.clock.advance(PicturePageViewController::kRecolourDelayMs);
    QCOMPARE(screen.pager->replyNumberButton()->backgroundColor(),
             PicturePageViewController::kCountReturnedColor);
}

// A count answer without a count, or one that is not an object at all, is bad data; no button comes.
void TestPicturePager::countAnswerNotAnObject_data()
{
    // Raw bytes the portal serves as the count answer in place of the real one.
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("array") << QByteArray("[7]");
    QTest::newRow("object without count") << QByteArray(R"({"total": 7})");
}

void TestPicturePager::countAnswerNotAnObject()
{
    QFETCH(QByteArray, answer);
    // A set the portal has: the only bad data is the count's.
    Screen screen("2001", [&answer](PortalFixture &portal) {
        portal->setFailure("/comment2/api/count.ashx", Portal::Failure::custom(answer));
    });
    // The constructor has already waited out the load requests, so the HUD and the missing button
    // reflect the count answer.
    QVERIFY(ScreenTestHelpers::hudTexts(screen.pager->view()).contains("数据错误"));
    QVERIFY(!screen.pager->replyNumberButton());
}

// The page exists, but no picture has an image yet, so pressing download records no save in the
// fake album.
void TestPicturePager::savingNeedsAPicture()
{
    Screen screen;
    screen.pager->bindAnswer(setAnswer(3, QJsonValue::Undefined));
    screen.clock.flush();
    QVERIFY(screen.pager->currentPictureViewController());
    // The picture is still downloading (or failed): nothing is saved.
    screen.pager->onDownloadButtonPressed();
    QCOMPARE(screen.album->saves.size(), size_t(0));
}

// No `Screen` is used here, so the data folder, clock and portal fixtures are created locally. The
// pagers are never shown.
void TestPicturePager::setAddress()
{
    TestDataFolder data;
    VirtualClock clock;
    PortalFixture portal;
    QVERIFY(Storyboard::contains("Main", "PicturePageViewController"));
    PicturePageViewController fromList;
    // The aid is percent-encoded into the query: "42&x=1" becomes "42%26x%3D1", so `&` and `=` in
    // an aid cannot add parameters.
    fromList.bindData({{"aid", "42&x=1"}});
    QCOMPARE(fromList.picDataUrl(), QString("?aid=42%26x%3D1"));
    PicturePageViewController fromArticle;
    // Opened from an article, the address instead ends with the `/apppic/` path and a plain aid.
    fromArticle.bindData({{"aid", 42}, {"isFromWebView", true}});
    QVERIFY(fromArticle.picDataUrl().endsWith("/apppic/?aid=42"));
}

void TestPicturePager::opensASetFromThePortalAndSavesItsPicture()
{
    Screen screen("2001");
    QTemporaryDir pictures;
    // Saves go to a temporary folder instead of the fake album `Screen` installed, so the saved
    // file can be read back.
    Services::setPhotoAlbum(std::make_unique<FolderPhotoAlbum>(pictures.path()));
    // Polls until the first page's picture has really been loaded from the portal.
    WAIT_VERIFY(screen.page() && screen.page()->picView() && screen.page()->picView()->hasImage());
    QVERIFY(screen.pager->picData().size() > 1);
    QCOMPARE(screen.pager->relevantData().size(), 3);
    QCOMPARE(screen.pager->newsData().value("aid").toString(), QString("2001"));
    // `newsData` keeps the set's fields, such as its aid, without its `content` picture list.
    QVERIFY(!screen.pager->newsData().contains("content"));
    screen.pager->onDownloadButtonPressed();
    WAIT_VERIFY(ScreenTestHelpers::hudTexts(screen.pager->view()).contains("保存成功！"));
    // Exactly one file is written, and it must decode as an image.
    const QStringList saved = QDir(pictures.path()).entryList(QDir::Files);
    QCOMPARE(saved.size(), 1);
    QVERIFY(!QImage(QDir(pictures.path()).filePath(saved.first())).isNull());
}

// Each portal aid gives a known picture count and related-set count. Aid 2112 appears twice, so an
// article link must yield the same set as a list link.
void TestPicturePager::portalSets_data()
{
    QTest::addColumn<QString>("aid");
    QTest::addColumn<bool>("fromWebView");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("related");
    QTest::newRow("one picture, related missing") << "2101" << false << 1 << 0;
    QTest::newRow("three, related null") << "2103" << false << 3 << 0;
    QTest::newRow("twelve, seven related") << "2112" << false << 12 << 7;
    QTest::newRow("three, no related") << "2113" << false << 3 << 0;
    QTest::newRow("three, three related") << "2114" << false << 3 << 3;
    QTest::newRow("twelve from an article link") << "2112" << true << 12 << 7;
}

// Builds the screen by hand so that `isFromWebView` can be passed, and resets the services itself
// at the end since no `Screen` destructor does it.
void TestPicturePager::portalSets()
{
    QFETCH(QString, aid);
    QFETCH(bool, fromWebView);
    QFETCH(int, pictures);
    QFETCH(int, related);
    TestDataFolder data;
    VirtualClock clock;
    PortalFixture portal;
    Window window;
    window.makeKeyAndVisible();
    Services::setAnalytics(std::make_unique<FakeAnalytics>());
    auto *pager = new PicturePageViewController;
    pager->bindData({{"aid", aid}, {"isFromWebView", fromWebView}});
    window.setRootViewController(new NavigationController(pager));
    WAIT_VERIFY(pager->picData().size() == pictures);
    QCOMPARE(pager->relevantData().size(), related);
    clock.flush();
    // The progress label ends with "/N", where N is the picture count, e.g. "/12".
    QVERIFY(pager->bottomView()->progressLabel()->text().endsWith(QString("/%1").arg(pictures)));
    // After the last picture: the related-sets page exactly when there are related sets.
    std::unique_ptr<ViewController> last(
        PictureViewController::pictureViewControllerForPageIndex(pictures - 1, pager->picData()));
    std::unique_ptr<ViewController> after(pager->viewControllerAfterViewController(pager, last.get()));
    // Expects the related page (-2) after the last picture only when related is above 0, otherwise
    // no page (-1).
    QCOMPARE(indexOf(after.get()), related > 0 ? -2 : -1);
    Services::reset();
}

// The four platforms in the first rows get the link as the URL and the description as the text.
// sms and email get no URL, and the link is appended to the description in the text.
void TestPicturePager::shareCarriesTheSetPerPlatform_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("text");
    const QString link = "http://m.example/42";
    const QString summary = "现场精彩瞬间";
    QTest::newRow("wxsession") << "wxsession" << link << summary;
    QTest::newRow("wxtimeline") << "wxtimeline" << link << summary;
    QTest::newRow("qq") << "qq" << link << summary;
    QTest::newRow("qzone") << "qzone" << link << summary;
    QTest::newRow("sms") << "sms" << QString() << summary + link;
    QTest::newRow("email") << "email" << QString() << summary + link;
}

// Pressing share before any answer records nothing. After a set with a description is bound, one
// click offers all six platforms in a fixed order with the "share-icon" image. `finishShare` then
// yields the content for the chosen platform.
void TestPicturePager::shareCarriesTheSetPerPlatform()
{
    QFETCH(QString, platform);
    QFETCH(QString, url);
    QFETCH(QString, text);
    Screen screen;
    // Before the set's answer there is nothing to share.
    screen.pager->onShareButtonPressed();
    QCOMPARE(screen.sharing->shares.size(), 0);
    QJsonArray answer = setAnswer(3, QJsonValue::Undefined);
    QJsonObject set = answer.first().toObject();
    set.insert("description", "现场精彩瞬间");
    screen.pager->bindAnswer(QJsonArray{set});
    screen.pager->bottomView()->shareButton()->click();
    QCOMPARE(screen.sharing->shares.size(), 1);
    QCOMPARE(screen.sharing->shares.first().platforms,
             (QStringList{"wxsession", "wxtimeline", "qq", "qzone", "sms", "email"}));
    QCOMPARE(screen.sharing->shares.first().content.image, QString("share-icon"));
    const SocialClient::ShareContent content = screen.sharing->finishShare(platform);
    QCOMPARE(content.title, QString("图集标题"));
    QCOMPARE(content.url.toString(), url);
    QCOMPARE(content.text, text);
}

void TestPicturePager::favouriteToggleKeepsTheSource()
{
    Screen screen;
    // The collect button stays hidden and pressing it stores nothing until a set is bound.
    QVERIFY(screen.pager->bottomView()->collectButton()->isHidden());
    screen.pager->onCollectButtonPressed(); // no set yet: nothing
    QVERIFY(QXCommon::getCollectDataForId("42").isEmpty());
    screen.pager->bindAnswer(setAnswer(3, QJsonValue::Undefined));
    screen.pager->onCollectButtonPressed();
    QVERIFY(ScreenTestHelpers::hudTexts(screen.pager->view()).contains("已收藏"));
    // The stored record keeps the type, the source flag and the set's title under the aid "42".
    const QVariantMap record = QXCommon::getCollectDataForId("42");
    QCOMPARE(record.value("collectType").toString(), QString("news"));
    QCOMPARE(record.value("isFromWebView").toBool(), false);
    QCOMPARE(record.value("title").toString(), QString("图集标题"));
    QVERIFY(screen.pager->isCollected());

    // A pager opened again for the set knows it is kept; its toggle takes it out.
    auto *again = new PicturePageViewController;
    again->bindData({{"aid", 42}, {"isFromWebView", true}});
    screen.nav->pushViewController(again, false);
    QVERIFY(again->isCollected());
    again->bindAnswer(setAnswer(1, QJsonValue::Undefined));
    again->onCollectButtonPressed();
    QVERIFY(ScreenTestHelpers::hudTexts(again->view()).contains("已取消收藏"));
    QVERIFY(QXCommon::getCollectDataForId("42").isEmpty());
    again->onCollectButtonPressed();
    QCOMPARE(QXCommon::getCollectDataForId("42").value("isFromWebView").toBool(), true);
}

// While the pager is on top, swipe-back is off and the bar is translucent with a fully transparent
// background. Its view starts at y 0 under the bar, and the back item is white.
void TestPicturePager::barIsClearAndSwipeBackOffWhileShown()
{
    Screen screen;
    NavigationBar *bar = screen.nav->navigationBar();
    QVERIFY(!screen.nav->isInteractivePopEnabled());
    QVERIFY(bar->isTranslucent());
    QVERIFY(bar->extendsContentUnder());
    QCOMPARE(bar->backgroundImage().pixelColor(0, 0).alpha(), 0);
    // The pictures reach up under the bar.
    QCOMPARE(screen.pager->view()->geometry().top(), 0);
    QCOMPARE(screen.pager->navigationItem()->leftBarButtonItem()->tintColor(), QColor(Qt::white));

    // Another screen on top: the bar is opaque again, without the picture, and swipe-back is back.
    screen.nav->pushViewController(new ViewController, false);
    QVERIFY(screen.nav->isInteractivePopEnabled());
    QVERIFY(!bar->isTranslucent());
    QVERIFY(bar->backgroundImage().isNull());
    QCOMPARE(screen.nav->topViewController()->view()->geometry().top(), NavigationBar::kTotalHeight);
}

// A single click is held for the double-click interval before the bars toggle. That is why the
// bottom bar is still shown right after the click and hidden only once the clock passes the
// interval.
void TestPicturePager::tapOnThePictureTogglesTheBars()
{
    Screen screen;
    screen.pager->bindAnswer(setAnswer(3, QJsonValue::Undefined));
    screen.clock.flush();
    PicView *picture = screen.page()->picView();
    QVERIFY(picture);
    const QPoint middle = picture->rect().center();
    QTest::mouseClick(picture, Qt::LeftButton, {}, middle);
    // The tap waits for a possible second tap before it hides the bars.
    QVERIFY(!screen.pager->bottomView()->isHidden());
    screen.clock.advance(QApplication::doubleClickInterval());
    QVERIFY(screen.pager->bottomView()->isHidden());
    QVERIFY(screen.nav->isNavigationBarHidden());

    // A double tap zooms and leaves the bars as they are.
    QTest::mouseDClick(picture, Qt::LeftButton, {}, middle);
    screen.clock.advance(QApplication::doubleClickInterval() + 400);
    QVERIFY(screen.pager->bottomView()->isHidden());
    QVERIFY(picture->isZoomed());
}

void TestPicturePager::ctrlWheelZoomsThePicture()
{
    // A portal set is used so the page holds a real image to zoom.
    Screen screen("2112");
    WAIT_VERIFY(screen.page() && screen.page()->picView() && screen.page()->picView()->hasImage());
    PicView *picture = screen.page()->picView();
    // Mapped into window coordinates because `PointerDrag` sends its events through the window.
    const QPoint middle = picture->mapTo(&screen.window, picture->rect().center());
    PointerDrag pointer(&screen.window);
    // A notch with Ctrl zooms the picture about the pointer and turns no page; one back returns.
    pointer.wheel(middle, QPoint(0, 120), Qt::ControlModifier);
    QVERIFY(picture->isZoomed());
    QCOMPARE(picture->zoomScale(), 1.2);
    pointer.wheel(middle, QPoint(0, -120), Qt::ControlModifier);
    QVERIFY(!picture->isZoomed());
    screen.clock.advance(1000);
    QCOMPARE(screen.pager->currentIndex(), 0);
    QCOMPARE(screen.page()->picView(), picture);
}

// Three screen widths each get a one-line caption, which must not be cut, and a five-line and a
// 100,000-character caption, which must be. The long one is an 8-character phrase repeated 12,500
// times.
void TestPicturePager::captionKeepsAboveTheButtons_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("cut");
    const QString fiveLines = QStringLiteral("第一行\n第二行\n第三行\n第四行\n第五行");
    const QString long100k = QStringLiteral("很长的图片说明，").repeated(12500);
    for (const int width : {320, 375, 414}) {
        QTest::addRow("%d, one line", width) << width << QStringLiteral("一月：新赛季揭幕。") << false;
        QTest::addRow("%d, five lines", width) << width << fiveLines << true;
        QTest::addRow("%d, 100,000 characters", width) << width << long100k << true;
    }
}

void TestPicturePager::captionKeepsAboveTheButtons()
{
    QFETCH(int, width);
    QFETCH(QString, caption);
    QFETCH(bool, cut);
    // The height is fixed at 568 while the width varies per row.
    Screen screen(42, {}, QSize(width, 568));
    QJsonArray set = setAnswer(2, QJsonValue::Undefined);
    QJsonObject first = set.at(0).toObject();
    QJsonArray content = first.value("content").toArray();
    // Only the first picture's caption is replaced, since that is the page shown after binding.
    content.replace(0, QJsonObject{{"pic", "http://127.0.0.1:1/p0.jpg"}, {"text", caption}});
    first.insert("content", content);
    screen.pager->bindAnswer(QJsonArray{first});
    screen.clock.flush();
    PicBottomView *bar = screen.pager->bottomView();
    Label *description = bar->descriptionLabel();
    QCOMPARE(description->text(), caption);
    QVERIFY(description->isVisible());
    // Its box and the lines it draws end above both buttons.
    for (Button *button : {bar->shareButton(), bar->downloadButton()}) {
        QVERIFY(button->isVisible());
        // On failure, the message gives both coordinates.
        QVERIFY2(description->geometry().bottom() < button->geometry().top(),
                 qPrintable(QStringLiteral("caption bottom %1, button top %2")
                                .arg(description->geometry().bottom())
                                .arg(button->geometry().top())));
    }
    const QStringList lines = description->displayedLines();
    QVERIFY(!lines.isEmpty());
    // The drawn lines, times the font's line spacing, must fit the label height. The +1 allows for
    // one pixel of rounding.
    QVERIFY(lines.size() * description->fontMetrics().lineSpacing() <= description->height() + 1);
    // The last drawn line ends with an ellipsis (U+2026) exactly when the row expects a cut; an
    // uncut caption is drawn in full.
    QCOMPARE(lines.last().endsWith(QChar(0x2026)), cut);
    if (!cut)
        QCOMPARE(description->displayedText(), caption);
}

void TestPicturePager::presenterCloseButtonStaysAndDismisses()
{
    TestDataFolder data;
    VirtualClock clock;
    PortalFixture portal;
    Window window;
    window.makeKeyAndVisible();
    Services::setAnalytics(std::make_unique<FakeAnalytics>());
    window.setRootViewController(new ViewController);
    // The pager is reached only through the present call, which wraps it in a navigation
    // controller presented over a plain root.
    QXCommon::presentNewsDetailViewControllerWithData({{"type", "pic"}, {"aid", "2001"}});
    clock.advance(1000);
    auto *nav = qobject_cast<NavigationController *>(window.topPresentedViewController());
    QVERIFY(nav);
    // `QPointer` turns null once the pager is destroyed, which is what the later check relies on.
    QPointer<PicturePageViewController> pager =
        qobject_cast<PicturePageViewController *>(nav->topViewController());
    QVERIFY(pager);
    BarButtonItem *close = pager->navigationItem()->leftBarButtonItem();
    QVERIFY(close);
    QCOMPARE(close->title(), QString("关闭"));
    // Waits until the six-picture set for aid 2001 has loaded before closing.
    WAIT_VERIFY(pager->picData().size() == 6);
    close->trigger();
    // Lets timers the dismissal scheduled on the virtual clock run. `flushDeletes` then processes
    // deferred deletes, so the pager is really gone.
    clock.advance(1000);
    ScreenTestHelpers::flushDeletes();
    QVERIFY(!pager);
    QCOMPARE(window.topPresentedViewController(), window.rootViewController());
    Services::reset();
}

// Creates the application object and runs every private slot in order, each data-driven slot once
// per row.
QTEST_MAIN(TestPicturePager)
#include "tst_picture_pager.moc"
