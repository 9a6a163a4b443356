// The picture-set pager: its pages, bottom bar and count button, fed with answers on the virtual
// clock (the requests the screen sends on load go to the stand-in portal).
#include "Gallery/PicBottomView.h"
#include "Gallery/PicView.h"
#include "Gallery/PicturePageViewController.h"
#include "Gallery/PictureViewController.h"
#include "Gallery/RelevantPicViewController.h"

#include "Foundation/Scheduler.h"
#include "PortalFixture.h"
#include "ScreenTestHelpers.h"
#include "Services/FakeAnalytics.h"
#include "Services/FakePhotoAlbum.h"
#include "Services/FolderPhotoAlbum.h"
#include "Services/Services.h"
#include "TestDataFolder.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/Storyboard.h"
#include "UI/Window.h"
#include "Wait.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {
QJsonArray pictures(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"pic", QString("http://127.0.0.1:1/p%1.jpg").arg(i)},
                                {"text", QString("说明 %1").arg(i)}});
    return list;
}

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

QJsonArray related(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"aid", 100 + i}, {"litpic", ""}, {"title", QString("相关 %1").arg(i)}});
    return list;
}

struct Screen
{
    explicit Screen(const QVariant &aid = 42)
    {
        window.makeKeyAndVisible();
        Services::setAnalytics(std::make_unique<FakeAnalytics>());
        auto fake = std::make_unique<FakePhotoAlbum>();
        album = fake.get();
        Services::setPhotoAlbum(std::move(fake));
        pager = new PicturePageViewController;
        pager->bindData({{"aid", aid}});
        nav = new NavigationController(pager);
        window.setRootViewController(nav);
        clock.flush();
        // The set and count requests sent on load have their answers before a test feeds its own.
        waitFor([] { return ScreenTestHelpers::inFlight() == 0; });
    }
    ~Screen() { Services::reset(); }

    PictureViewController *page() const
    {
        const QList<ViewController *> pages = pager->viewControllers();
        return pages.isEmpty() ? nullptr : qobject_cast<PictureViewController *>(pages.first());
    }

    TestDataFolder data;
    VirtualClock clock;
    PortalFixture portal;
    Window window;
    NavigationController *nav = nullptr;
    PicturePageViewController *pager = nullptr;
    FakePhotoAlbum *album = nullptr;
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
    return -3;
}
} // namespace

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
    void savingNeedsAPicture();
    void setAddress();
    void opensASetFromThePortalAndSavesItsPicture();
};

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

void TestPicturePager::paging()
{
    QFETCH(int, count);
    QFETCH(QJsonValue, relevant);
    QFETCH(int, index);
    QFETCH(int, before);
    QFETCH(int, after);
    Screen screen;
    screen.pager->bindAnswer(setAnswer(count, relevant));
    QCOMPARE(indexOf(screen.page()), 0);
    std::unique_ptr<ViewController> page;
    std::unique_ptr<ViewController> last(
        PictureViewController::pictureViewControllerForPageIndex(count - 1, screen.pager->picData()));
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
    const qsizetype before = ScreenTestHelpers::hudTexts(screen.pager->view()).count("数据错误");
    screen.pager->bindAnswer(answer);
    QVERIFY(!screen.page());
    QCOMPARE(ScreenTestHelpers::hudTexts(screen.pager->view()).count("数据错误"), before + 1);
    // A start index outside the set makes no page.
    QVERIFY(PictureViewController::pictureViewControllerForPageIndex(-1, {QVariantMap()}) == nullptr);
    QVERIFY(PictureViewController::pictureViewControllerForPageIndex(1, {QVariantMap()}) == nullptr);
}

void TestPicturePager::positionWithBoldNumber()
{
    Screen screen;
    screen.pager->bindAnswer(setAnswer(12, QJsonValue::Undefined));
    screen.clock.flush();
    QCOMPARE(screen.pager->currentIndex(), 0);
    QLabel *progress = screen.pager->bottomView()->progressLabel();
    QVERIFY(progress->text().contains("font-weight:bold\">1</span>/12"));
    QCOMPARE(progress->textFormat(), Qt::RichText);
    QCOMPARE(screen.pager->bottomView()->titleTextLabel()->text(), QString("图集标题"));
    QCOMPARE(screen.pager->bottomView()->descriptionLabel()->text(), QString("说明 0"));
    auto *last = PictureViewController::pictureViewControllerForPageIndex(11, screen.pager->picData());
    screen.pager->pictureWillAppearInPicViewController(last);
    QVERIFY(progress->text().contains(">12</span>/12"));
    QCOMPARE(screen.pager->bottomView()->descriptionLabel()->text(), QString("说明 11"));
    delete last;
}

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
    screen.pager->relevantPictureViewControllerWillShow(true);
    QCOMPARE(screen.pager->title(), QString("推荐图集"));
    QVERIFY(screen.pager->bottomView()->isHidden());
    screen.pager->relevantPictureViewControllerWillShow(false);
    QVERIFY(!screen.pager->bottomView()->isHidden());
    screen.clock.advance(PicturePageViewController::kRecolourDelayMs);
    QCOMPARE(screen.pager->replyNumberButton()->backgroundColor(),
             PicturePageViewController::kCountReturnedColor);
}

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

void TestPicturePager::setAddress()
{
    TestDataFolder data;
    VirtualClock clock;
    PortalFixture portal;
    QVERIFY(Storyboard::contains("Main", "PicturePageViewController"));
    PicturePageViewController fromList;
    fromList.bindData({{"aid", "42&x=1"}});
    QCOMPARE(fromList.picDataUrl(), QString("?aid=42%26x%3D1"));
    PicturePageViewController fromArticle;
    fromArticle.bindData({{"aid", 42}, {"isFromWebView", true}});
    QVERIFY(fromArticle.picDataUrl().endsWith("/apppic/?aid=42"));
}

void TestPicturePager::opensASetFromThePortalAndSavesItsPicture()
{
    Screen screen("2001");
    QTemporaryDir pictures;
    Services::setPhotoAlbum(std::make_unique<FolderPhotoAlbum>(pictures.path()));
    WAIT_VERIFY(screen.page() && screen.page()->picView() && screen.page()->picView()->hasImage());
    QVERIFY(screen.pager->picData().size() > 1);
    QCOMPARE(screen.pager->relevantData().size(), 3);
    QCOMPARE(screen.pager->newsData().value("aid").toString(), QString("2001"));
    QVERIFY(!screen.pager->newsData().contains("content"));
    screen.pager->onDownloadButtonPressed();
    WAIT_VERIFY(ScreenTestHelpers::hudTexts(screen.pager->view()).contains("保存成功！"));
    const QStringList saved = QDir(pictures.path()).entryList(QDir::Files);
    QCOMPARE(saved.size(), 1);
    QVERIFY(!QImage(QDir(pictures.path()).filePath(saved.first())).isNull());
}

QTEST_MAIN(TestPicturePager)
#include "tst_picture_pager.moc"
