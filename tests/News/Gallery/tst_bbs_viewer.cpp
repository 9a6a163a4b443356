// The article picture viewer: start page and dots, closing on a tap, the save sheet of a long press.
#include "Gallery/BBSPicturePageViewController.h"
#include "Gallery/PicView.h"
#include "Gallery/PictureViewController.h"

#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "PointerDrag.h"
#include "PortalFixture.h"
#include "ScreenTestHelpers.h"
#include "Services/FakePhotoAlbum.h"
#include "Services/Services.h"
#include "TestDataFolder.h"
#include "UI/ActionSheet.h"
#include "UI/PageControl.h"
#include "UI/StatusBar.h"
#include "UI/Storyboard.h"
#include "UI/Window.h"
#include "Wait.h"

#include <QPointer>
#include <QTest>

namespace {
// Each index gets its own address whose path carries a size of 300+i by 200. Index 0 is 300x200
// and index 2 is 302x200, so a saved image's size shows which picture it was.
QString pictureAt(int i)
{
    return Settings::host(Settings::Host::Cache) +
           QString("/pic/%1x%2/bbs-%3.jpg").arg(300 + i).arg(200).arg(i);
}

// One map per picture holding only its "pic" address. A count of 0 gives an empty list.
QVariantList pictures(int count)
{
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list << QVariantMap{{"pic", pictureAt(i)}};
    return list;
}

// Members are constructed in declaration order (data folder, clock, portal, window) before the
// constructor body runs, and destroyed in reverse after the destructor resets the services. The
// constructor installs a photo album that answers saves at once, presents the viewer without
// animation and flushes the virtual clock so scheduled work has run.
struct Viewer
{
    Viewer(int count, const QVariant &startIndex)
    {
        window.makeKeyAndVisible();
        auto fake = std::make_unique<FakePhotoAlbum>();
        fake->setAnswerAtOnce(true);
        album = fake.get();
        Services::setPhotoAlbum(std::move(fake));
        window.setRootViewController(new ViewController);
        viewer = qobject_cast<BBSPicturePageViewController *>(
            Storyboard::instantiate("Main", "BBSPicturePageViewController"));
        viewer->bindData({{"images", pictures(count)}, {"startIndex", startIndex}});
        window.rootViewController()->presentViewController(viewer, false);
        clock.flush();
    }
    ~Viewer() { Services::reset(); }

    // Returns the first shown page. It is nullptr when the viewer shows none, as with no pictures
    // or a start index outside the list.
    PictureViewController *page() const
    {
        const QList<ViewController *> pages = viewer->viewControllers();
        return pages.isEmpty() ? nullptr : qobject_cast<PictureViewController *>(pages.first());
    }

    TestDataFolder data;
    VirtualClock clock;
    PortalFixture portal;
    Window window;
    // A QPointer, so a test can see that closing the viewer deleted it.
    QPointer<BBSPicturePageViewController> viewer;
    FakePhotoAlbum *album = nullptr;
};

// Gives -1 for a null page or one that is not a PictureViewController, matching the -1 used in the
// data rows.
int indexOf(ViewController *page)
{
    auto *picture = qobject_cast<PictureViewController *>(page);
    return picture ? int(picture->pageIndex()) : -1;
}
} // namespace

class TestBBSViewer : public QObject
{
    Q_OBJECT

private slots:
    void startPageAndDots_data();
    void startPageAndDots();
    void tapClosesAndGivesTheStatusBarBack();
    void longPressOffersSavingALoadedPicture();
    void ctrlWheelZoomsAndStaysOpen();
};

void TestBBSViewer::startPageAndDots_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QVariant>("start");
    QTest::addColumn<int>("page"); // -1: none
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("dotsShown");
    QTest::newRow("one picture") << 1 << QVariant(0) << 0 << -1 << -1 << false;
    QTest::newRow("second of three") << 3 << QVariant(1) << 1 << 0 << 2 << true;
    // The start index may arrive as text; "0" behaves like 0.
    QTest::newRow("first of three, as text") << 3 << QVariant("0") << 0 << -1 << 1 << true;
    QTest::newRow("last of three") << 3 << QVariant(2) << 2 << 1 << -1 << true;
    // Start indices outside 0..count-1 show no page, but the dots still count every picture.
    QTest::newRow("past the end") << 3 << QVariant(3) << -1 << -1 << -1 << true;
    QTest::newRow("below 0") << 3 << QVariant(-1) << -1 << -1 << -1 << true;
    QTest::newRow("no pictures") << 0 << QVariant(0) << -1 << -1 << -1 << false;
}

void TestBBSViewer::startPageAndDots()
{
    QFETCH(int, count);
    QFETCH(QVariant, start);
    QFETCH(int, page);
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(bool, dotsShown);
    Viewer screen(count, start);
    QCOMPARE(indexOf(screen.page()), page);
    PageControl *dots = screen.viewer->pageControl();
    QCOMPARE(dots->numberOfPages(), count);
    QCOMPARE(dots->isVisible(), dotsShown);
    // The dots strip is always 40 high across the full width at the bottom of the view, whatever
    // the count.
    QCOMPARE(dots->geometry(),
             QRect(0, screen.viewer->view()->height() - 40, screen.viewer->view()->width(), 40));
    if (page < 0)
        return;
    QCOMPARE(dots->currentPage(), page);
    // The test takes ownership of the controllers these data-source calls return and deletes them
    // at the end of the scope.
    std::unique_ptr<ViewController> b(
        screen.viewer->viewControllerBeforeViewController(screen.viewer, screen.page()));
    std::unique_ptr<ViewController> a(
        screen.viewer->viewControllerAfterViewController(screen.viewer, screen.page()));
    QCOMPARE(indexOf(b.get()), before);
    QCOMPARE(indexOf(a.get()), after);
    // A page that appears lights its dot.
    if (a) {
        // Calling the appear hook directly with the next page moves the current dot to that page's
        // index.
        screen.viewer->pictureWillAppearInPicViewController(qobject_cast<PictureViewController *>(a.get()));
        QCOMPARE(dots->currentPage(), after);
    }
}

void TestBBSViewer::ctrlWheelZoomsAndStaysOpen()
{
    Viewer screen(3, 1);
    WAIT_VERIFY(screen.page() && screen.page()->picView() && screen.page()->picView()->hasImage());
    PicView *picture = screen.page()->picView();
    const QPoint middle = picture->mapTo(&screen.window, picture->rect().center());
    PointerDrag pointer(&screen.window);
    // Notches with Ctrl zoom in up to the largest scale; the viewer stays open on its page.
    pointer.wheel(middle, QPoint(0, 120), Qt::ControlModifier);
    // The two wheels add up to four notches of 120, after which the scale is 2.0, the largest. The
    // -480 wheel later brings it back to 1.0.
    pointer.wheel(middle, QPoint(0, 360), Qt::ControlModifier);
    QCOMPARE(picture->zoomScale(), 2.0);
    // Advancing the clock lets any delayed tap handling run. The viewer must still exist and still
    // be on page 1.
    screen.clock.advance(1000);
    QVERIFY(screen.viewer);
    QCOMPARE(indexOf(screen.page()), 1);
    pointer.wheel(middle, QPoint(0, -480), Qt::ControlModifier);
    QCOMPARE(picture->zoomScale(), 1.0);
}

void TestBBSViewer::tapClosesAndGivesTheStatusBarBack()
{
    QVERIFY(Storyboard::contains("Main", "BBSPicturePageViewController"));
    // Runs twice: once tapping the viewer's background view, then tapping the loaded picture. Both
    // must close the viewer.
    for (const bool onThePicture : {false, true}) {
        Viewer screen(1, 0);
        QVERIFY(StatusBar::isHidden());
        QWidget *target = screen.viewer->view();
        if (onThePicture) {
            WAIT_VERIFY(screen.page()->picView()->hasImage());
            target = screen.page()->picView();
        }
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        // Advancing the clock lets the dismissal finish, and flushing deletes completes the
        // viewer's deletion before the QPointer is checked.
        screen.clock.advance(1000);
        ScreenTestHelpers::flushDeletes();
        QVERIFY(!screen.viewer);
        QVERIFY(!StatusBar::isHidden());
    }
}

void TestBBSViewer::longPressOffersSavingALoadedPicture()
{
    Viewer screen(2, 0);
    PicView *picture = screen.page()->picView();
    // Still downloading: no sheet.
    screen.viewer->longPressHandler();
    QVERIFY(!screen.viewer->actionSheet());
    WAIT_VERIFY(picture->hasImage());

    // A press held for half a second offers the sheet, once.
    QTest::mousePress(picture, Qt::LeftButton, {}, picture->rect().center());
    // On the virtual clock the press lasts exactly kLongPressMs, which is enough to open the
    // sheet.
    screen.clock.advance(PicView::kLongPressMs);
    ActionSheet *sheet = screen.viewer->actionSheet();
    QVERIFY(sheet);
    QCOMPARE(sheet->buttonTitles(), (QStringList{"取消", "保存图片"}));
    QTest::mouseRelease(picture, Qt::LeftButton, {}, picture->rect().center());
    screen.clock.advance(1000);
    QVERIFY(screen.viewer); // the held press was no tap
    screen.viewer->longPressHandler();
    // A second long press while the sheet is up does not add another sheet.
    QCOMPARE(ActionSheet::visibleSheets().size(), 1);

    // Button 1 saves. Because the album answers at once, the save and its success HUD happen
    // before the next line. The 300x200 size shows it was picture 0.
    sheet->tapButton(1);
    QCOMPARE(screen.album->saves.size(), size_t(1));
    QCOMPARE(screen.album->saves.front().image.size(), QSize(300, 200));
    QVERIFY(ScreenTestHelpers::hudTexts(screen.viewer->view()).contains("保存成功！"));
    screen.clock.advance(1000);
    ScreenTestHelpers::flushDeletes();

    // "取消" saves nothing.
    screen.viewer->longPressHandler();
    QVERIFY(screen.viewer->actionSheet());
    screen.viewer->actionSheet()->tapButton(0);
    QCOMPARE(screen.album->saves.size(), size_t(1));
}

QTEST_MAIN(TestBBSViewer)
#include "tst_bbs_viewer.moc"
