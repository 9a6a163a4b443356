// The save grid of a cosplay album: marks, the save run in marking order with its progress card, and
// the runs that must not start or must stop.
#include "Gallery/CosCollectionCell.h"
#include "Gallery/CosImagesCollectionViewController.h"
#include "Gallery/SaveImagesProgressView.h"

#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "PortalFixture.h"
#include "ScreenTestHelpers.h"
#include "Services/FakePhotoAlbum.h"
#include "Services/Services.h"
#include "TestDataFolder.h"
#include "UI/Animation.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/CollectionView.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/ProgressView.h"
#include "UI/Storyboard.h"
#include "UI/Window.h"
#include "Wait.h"

#include <QPointer>
#include <QTest>

namespace {
// Entries of distinct pictures, by their sizes (so a saved picture tells which one it was).
QVariantList entries(const QList<int> &widths)
{
    // Each width gives a distinct address and matching info, so widths {200, 300} give two
    // different pictures.
    QVariantList list;
    for (int width : widths)
        list << QVariantMap{
            {"pic", Settings::host(Settings::Host::Cache) + QString("/pic/%1x100/cos.jpg").arg(width)},
            {"info", QVariantMap{{"width", width}, {"height", 100}}}};
    return list;
}

struct Grid
{
    // The pictures' addresses are made once the portal is up.
    explicit Grid(const QList<int> &widths, bool withBroken = false)
    {
        // The broken entry is appended last, at index widths.size(), and carries no info.
        QVariantList pictures = entries(widths);
        if (withBroken)
            pictures << QVariantMap{{"pic", Settings::host(Settings::Host::Cache) + "/pic/broken/none.jpg"}};
        window.makeKeyAndVisible();
        // Unlike the viewer test, this album is not told to answer at once. Each save waits until
        // the test calls finish(i, ok).
        auto fake = std::make_unique<FakePhotoAlbum>();
        album = fake.get();
        Services::setPhotoAlbum(std::move(fake));
        window.setRootViewController(new ViewController);
        screen = qobject_cast<CosImagesCollectionViewController *>(
            Storyboard::instantiate("cos", "CosImagesCollectionViewController"));
        screen->bindData({{"picData", pictures}});
        // The grid is presented inside a navigation controller so that it has a bar with its close
        // button.
        window.rootViewController()->presentViewController(new NavigationController(screen), false);
        clock.flush();
    }
    ~Grid() { Services::reset(); }

    CosCollectionCell *cell(int i) const
    {
        // This is a static_cast, and the cell can be null if it is not laid out yet. The callers
        // check for null before use.
        return static_cast<CosCollectionCell *>(screen->collectionView()->cellForItemAtIndexPath({0, i}));
    }
    void waitForPictures(int count)
    {
        // A failed QVERIFY here marks the test as failed but returns only from this helper.
        for (int i = 0; i < count; ++i)
            QVERIFY(waitFor([&] { return cell(i) && cell(i)->photoImageV()->hasImage(); }));
    }
    void mark(int i) { cell(i)->isSelectedButton()->click(); }
    // The progress card is the class's shared instance, not a child of the grid.
    SaveImagesProgressView *card() const { return SaveImagesProgressView::shareInstance(); }

    TestDataFolder data;
    VirtualClock clock;
    PortalFixture portal;
    Window window;
    QPointer<CosImagesCollectionViewController> screen;
    FakePhotoAlbum *album = nullptr;
};
} // namespace

class TestCosSave : public QObject
{
    Q_OBJECT

private slots:
    void screenLayout();
    void marksFollowTheTaps();
    void savesMarkedPicturesInOrderThenCloses();
    void failureStopsTheRunAndKeepsTheScreen();
    void samePictureMarkedTwiceIsSavedTwice();
    void nothingMarkedStartsNothing();
};

void TestCosSave::screenLayout()
{
    Grid grid({200, 300});
    QCOMPARE(grid.screen->title(), QString("下载图集"));
    QCOMPARE(grid.screen->navigationItem()->leftBarButtonItem()->title(), QString("关闭"));
    QCOMPARE(grid.screen->saveButton()->title(), QString("保存到相册"));
    const QRect grid_ = grid.screen->collectionView()->geometry();
    const QRect button = grid.screen->saveButton()->geometry();
    // The grid ends kButtonBandHeight above the view's bottom. The save button lies inside that
    // band and is 20 narrower than the screen.
    QCOMPARE(grid_.bottom() + 1,
             grid.screen->view()->height() - CosImagesCollectionViewController::kButtonBandHeight);
    QVERIFY(button.top() > grid_.bottom() && button.bottom() < grid.screen->view()->height());
    QCOMPARE(button.width(), Window::screenSize().width() - 20);
    // The grid is laid out for a 320-wide design, scaled to the screen.
    const CollectionViewFlowLayout layout = CosImagesCollectionViewController::gridLayoutForWidth(375);
    QCOMPARE(layout.itemSize, QSizeF(75 * 375 / 320.0, 75 * 375 / 320.0));
    QCOMPARE(layout.minimumInteritemSpacing, 2 * 375 / 320.0);
    QCOMPARE(layout.minimumLineSpacing, 4 * 375 / 320.0);
}

void TestCosSave::marksFollowTheTaps()
{
    Grid grid({200, 300, 400}, true);
    grid.waitForPictures(3);
    // A picture that has not loaded (here: never will) cannot be marked.
    WAIT_VERIFY(!grid.cell(3)->photoImageV()->isLoadingImage());
    grid.mark(3);
    QVERIFY(!grid.cell(3)->isMarked());
    QCOMPARE(grid.cell(3)->markImageName(), QString("bbs_photo_off"));

    grid.mark(2);
    grid.mark(0);
    grid.mark(1);
    QCOMPARE(grid.cell(2)->markImageName(), QString("bbs_photo_on"));
    const QString cache = Settings::host(Settings::Host::Cache);
    auto url = [&](int width) { return cache + QString("/pic/%1x100/cos.jpg").arg(width); };
    // The marking order 2, 0, 1 gives the widths 400, 200, 300.
    QCOMPARE(grid.screen->selectedPicUrls(), (QStringList{url(400), url(200), url(300)}));
    // Unmarking takes a picture out; marking it again puts it last.
    grid.mark(0);
    QCOMPARE(grid.screen->selectedPicUrls(), (QStringList{url(400), url(300)}));
    grid.mark(0);
    QCOMPARE(grid.screen->selectedPicUrls(), (QStringList{url(400), url(300), url(200)}));
    QCOMPARE(grid.screen->selectedImages().size(), 3);
    // The images follow the same order as the addresses, so the first one is 400 wide.
    QCOMPARE(grid.screen->selectedImages().first().width(), 400);
    // The mark springs in from 0.8 of its size and comes to rest at its place (an unmarked cell's).
    const QRect rest = grid.cell(3)->isSelectedImageV()->geometry();
    QCOMPARE(grid.cell(0)->isSelectedImageV()->geometry(), Animation::scaledFrame(rest, 0.8));
    grid.clock.advance(CosCollectionCell::kSpringMs);
    QCOMPARE(grid.cell(0)->isSelectedImageV()->geometry(), rest);
}

void TestCosSave::savesMarkedPicturesInOrderThenCloses()
{
    Grid grid({200, 300, 400});
    grid.waitForPictures(3);
    grid.mark(1);
    grid.mark(2);
    grid.mark(0);
    grid.screen->saveButton()->click();
    QVERIFY(grid.card()->isShown());
    QCOMPARE(grid.card()->titleLabel()->text(), QString("正在保存"));
    QCOMPARE(grid.card()->geometry(), grid.window.rect());
    const QList<int> order{300, 400, 200};
    const QStringList titles{"1/3", "2/3", "3/3"};
    // Each write starts only once the previous one has finished, so at step i exactly i+1 saves
    // are recorded. Marking 1, 2, 0 gives the widths 300, 400, 200. Progress after the second is
    // 2/3.
    for (int i = 0; i < 3; ++i) {
        // One write at a time.
        QCOMPARE(grid.album->saves.size(), size_t(i + 1));
        QCOMPARE(grid.album->saves.at(size_t(i)).image.width(), order.at(i));
        grid.album->finish(i, true);
        QCOMPARE(grid.card()->progressTitleLabel()->text(), titles.at(i));
        QCOMPARE(grid.card()->uploadProgressView()->targetProgress(), (i + 1) / 3.0);
    }
    QVERIFY(grid.card()->isShown());
    // The card stays for exactly kCloseDelayMs: it is still shown 1 ms before and gone at the
    // delay.
    grid.clock.advance(CosImagesCollectionViewController::kCloseDelayMs - 1);
    QVERIFY(grid.card()->isShown());
    grid.clock.advance(1);
    QVERIFY(!grid.card()->isShown());
    // The success HUD is shown on the window's overlay layer, not on the grid's view, and the grid
    // is deleted afterwards.
    QVERIFY(ScreenTestHelpers::hudTexts(grid.window.overlayLayer()).contains("保存成功!"));
    grid.clock.advance(1000);
    ScreenTestHelpers::flushDeletes();
    QVERIFY(!grid.screen);
}

void TestCosSave::failureStopsTheRunAndKeepsTheScreen()
{
    Grid grid({200, 300, 400});
    grid.waitForPictures(3);
    for (int i : {0, 1, 2})
        grid.mark(i);
    grid.screen->saveImagesToPhotoAlbum();
    grid.album->finish(0, true);
    // The failed second write ends the run. The third is never asked for, the card goes, and the
    // screen stays with its marks.
    grid.album->finish(1, false);
    QVERIFY(ScreenTestHelpers::hudTexts(grid.screen->view()).contains("保存失败，请重试"));
    QVERIFY(!grid.card()->isShown());
    grid.clock.advance(2000);
    QCOMPARE(grid.album->saves.size(), size_t(2));
    QVERIFY(grid.screen);
    QCOMPARE(grid.screen->selectedPicUrls().size(), 3);
    // The marks stay, and a new run starts from the first again.
    grid.screen->saveImagesToPhotoAlbum();
    QCOMPARE(grid.album->saves.size(), size_t(3));
    QCOMPARE(grid.album->saves.back().image.width(), 200);
}

void TestCosSave::samePictureMarkedTwiceIsSavedTwice()
{
    // Both entries have the same address. Each mark still counts, so the run holds two writes and
    // shows 2/2.
    Grid grid({200, 200});
    grid.waitForPictures(2);
    grid.mark(0);
    grid.mark(1);
    grid.screen->saveImagesToPhotoAlbum();
    grid.album->finish(0, true);
    QCOMPARE(grid.album->saves.size(), size_t(2));
    grid.album->finish(1, true);
    QCOMPARE(grid.card()->progressTitleLabel()->text(), QString("2/2"));
    // Once the run completes, no further writes happen, and the screen closes after the delay.
    grid.clock.advance(CosImagesCollectionViewController::kCloseDelayMs + 1000);
    QCOMPARE(grid.album->saves.size(), size_t(2));
    ScreenTestHelpers::flushDeletes();
    QVERIFY(!grid.screen);
}

void TestCosSave::nothingMarkedStartsNothing()
{
    Grid grid({200});
    // With nothing marked, the save button shows no card, writes nothing and leaves the screen
    // open.
    grid.screen->saveButton()->click();
    QVERIFY(!grid.card()->isShown());
    QCOMPARE(grid.album->saves.size(), size_t(0));
    grid.clock.advance(2000);
    QVERIFY(grid.screen);
}

QTEST_MAIN(TestCosSave)
#include "tst_cos_save.moc"
