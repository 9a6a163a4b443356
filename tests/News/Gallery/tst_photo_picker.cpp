// The photo picker over a temporary pictures folder: the album list (pictures only, names as plain
// text), the grid opened on the first album and scrolled to its newest pictures, the selection limit,
// the bar's count, the preview, an upload of an EXIF-rotated JPEG sent upright that closes the
// picker, and a cut-off or vanished picture refused with a message.
#include "Common/QXUser.h"
#include "ForumService.h"
#include "Gallery/PhotoBrowserViewController.h"
#include "Gallery/PhotoCollectionBottomView.h"
#include "Gallery/PhotoCollectionCell.h"
#include "Gallery/PhotoCollectionVC.h"
#include "Gallery/PhotoGroupCell.h"
#include "Gallery/PhotoGroupsVC.h"
#include "Gallery/PicView.h"
#include "Gallery/UploadImageManager.h"
#include "PointerDrag.h"
#include "PortalFixture.h"
#include "PortalSignIn.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"
#include "UserService.h"
#include "Wait.h"

#include "Foundation/Scheduler.h"
#include "Services/FakeKeychain.h"
#include "Services/FolderPhotoLibrary.h"
#include "Services/Services.h"
#include "UI/ActionSheet.h"
#include "UI/AlertView.h"
#include "UI/Animation.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/CollectionView.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/Window.h"

#include <QBuffer>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sys/stat.h>

using namespace ScreenTestHelpers;

namespace {

// Builds an in-memory JPEG of one flat colour at quality 90, so every picture in the folder is
// made at run time rather than read from disk.
QByteArray jpeg(int width, int height, QColor color = Qt::darkGreen)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

// A JPEG stored turned: its EXIF orientation 6 asks for a quarter turn clockwise.
QByteArray rotatedJpeg(int width, int height)
{
    // The extra segment goes right after the first two bytes of the plain JPEG, so the pixel data
    // stays untouched. Only the orientation tag differs from an ordinary picture.
    const QByteArray plain = jpeg(width, height);
    QByteArray tiff("II\x2a\x00\x08\x00\x00\x00\x01\x00", 10);
    tiff += QByteArray("\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00\x00\x00\x00\x00", 16);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The length field counts its own two bytes along with the payload. Here the payload is 6 + 10
    // + 16 = 32 bytes, so the length is 34, written high byte first as 0x00 then 0x22.
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xff\xe1", 2);
    segment += char((length >> 8) & 0xff);
    segment += char(length & 0xff);
    return plain.left(2) + segment + payload + plain.mid(2);
}

// Creates any missing parent folders first, so album subfolders need no separate mkpath. A failed
// open marks the test failed and returns from this helper without writing.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Each test gets a fresh picker that init opens on a freshly written pictures folder. The
// optionals let init and cleanup build and tear down the clock, folders, portal and window for
// every test.
class TestPhotoPicker : public QObject
{
    Q_OBJECT

    std::optional<VirtualClock> clock;
    // Held only so it lives from init to cleanup. This file never reads it.
    std::optional<TestDataFolder> folder;
    // The root folder that FolderPhotoLibrary lists. Its own files form the first album, and its
    // subfolders form the others.
    std::optional<QTemporaryDir> pictures;
    std::optional<PortalFixture> portal;
    std::optional<Window> window;
    // Not owned here. It points at the presented navigation controller and is reassigned when a
    // test reopens the picker from the action sheet.
    NavigationController *picker = nullptr;

    QString path(const QString &relative) const { return QDir(pictures->path()).filePath(relative); }

    // The album list is always the bottom of the navigation stack. value(0) and qobject_cast give
    // null when the stack is empty or holds something else.
    PhotoGroupsVC *groupsScreen()
    {
        return qobject_cast<PhotoGroupsVC *>(picker->viewControllers().value(0));
    }
    // Returns null whenever the top screen is not a grid, for example while a browser is pushed on
    // it.
    PhotoCollectionVC *grid() { return qobject_cast<PhotoCollectionVC *>(picker->topViewController()); }

    void present()
    {
        // A failed cast or storyboard lookup makes QVERIFY return from present, and init then
        // fails.
        ViewController *screen = Storyboard::instantiate("Main", "PhotoGroupsNav");
        picker = qobject_cast<NavigationController *>(screen);
        QVERIFY(picker);
        window->rootViewController()->presentViewController(picker, false);
        // Waiting out the open-first delay lets the album list push the first album's grid. The
        // extra second of virtual time settles the screens before any test inspects them.
        clock->advance(PhotoGroupsVC::kOpenFirstDelayMs);
        clock->advance(1000);
    }

    void signIn() { QVERIFY(PortalSignIn::sampleUser()); }

private slots:
    void init()
    {
        clock.emplace();
        folder.emplace();
        pictures.emplace();
        portal.emplace();
        // The root album mixes a valid picture, an EXIF-turned one, and a JPEG cut to half its
        // bytes. It also holds a .jpg that is plain text and a .jpg that is a FIFO. The grid lists
        // only the first three.
        write(path("a.jpg"), jpeg(40, 20));
        write(path("b-rotated.jpg"), rotatedJpeg(40, 20));
        const QByteArray whole = jpeg(300, 200);
        write(path("c-truncated.jpg"), whole.left(whole.size() / 2));
        write(path("d-text.jpg"), "hello");
        // A named pipe under a picture name. Reading it would block, so the library must skip it
        // when listing.
        QVERIFY(::mkfifo(QFile::encodeName(path("x.jpg")).constData(), 0600) == 0);
        // An album folder with no pictures, which must not appear as a group.
        QVERIFY(QDir().mkpath(path("Empty album")));
        // Zero-padded names ("00" to "39") keep the file order equal to the number. The red
        // channel i * 6 stays within 0 to 234.
        for (int i = 0; i < 40; ++i)
            write(path(QStringLiteral("<b>Trip &amp; Co/%1.jpg").arg(i, 2, 10, QChar('0'))),
                  jpeg(16, 16, QColor(i * 6, 0, 0)));
        Services::setPhotoLibrary(std::make_unique<FolderPhotoLibrary>(pictures->path()));
        Services::setKeychain(std::make_unique<FakeKeychain>());
        QXUser::resetSharedInstance();
        // The limit of 2 is what the selection checks and the alert text rely on.
        UploadImageManager::manager()->setMaxImagesCount(2);
        // The 375-point width is why sizes below scale designs by 375 / 320. For example, a
        // 44-point row becomes 51.5625.
        window.emplace(QSize(375, 667));
        window->setRootViewController(new ViewController);
        window->makeKeyAndVisible();
        present();
    }

    void cleanup()
    {
        // Alerts and an unfinished upload are cleared before the window goes, so nothing outlives
        // the screens it belongs to.
        dismissAlerts();
        if (UploadImageManager::manager()->isUploading())
            UploadImageManager::manager()->cancelUpload();
        window.reset();
        QXUser::resetSharedInstance();
        // Deferred deletions run here, before the portal and the pictures folder are destroyed.
        flushDeletes();
        portal.reset();
        pictures.reset();
        folder.reset();
        clock.reset();
    }

    void albumsHoldPicturesOnly()
    {
        PhotoGroupsVC *groups = groupsScreen();
        QVERIFY(groups);
        QCOMPARE(groups->title(), QString("相册"));
        // Two groups: the root folder and the Trip album. "Empty album" is left out.
        QCOMPARE(groups->groups().size(), 2);
        QCOMPARE(groups->tableView()->numberOfRowsInSection(0), 2);
        auto *trip = qobject_cast<PhotoGroupCell *>(groups->tableView()->cellForRowAtIndexPath({0, 1}));
        QVERIFY(trip);
        // The HTML-looking folder name must show literally, and the plain-text format below keeps
        // the label from rendering it as markup.
        QCOMPARE(trip->titleLabel()->text(), QString("<b>Trip &amp; Co"));
        QCOMPARE(trip->titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(trip->countLabel()->text(), QString("  ( 40 )"));
        QCOMPARE(groups->tableView()->rectForRowAtIndexPath({0, 0}).height(), 44 * 375 / 320.0);
    }

    void opensOnTheFirstAlbum()
    {
        // The list plus the first album's grid, pushed by the open-first delay in present.
        QCOMPARE(picker->viewControllers().size(), 2);
        PhotoCollectionVC *screen = grid();
        QVERIFY(screen);
        QCOMPARE(screen->title(), QDir(pictures->path()).dirName());
        QStringList names;
        for (const QString &asset : screen->assets())
            names << QFileInfo(asset).fileName();
        // d-text.jpg and the FIFO x.jpg are dropped despite their .jpg names. The cut-off JPEG is
        // still listed, and it is refused only at upload.
        QCOMPARE(names, (QStringList{"a.jpg", "b-rotated.jpg", "c-truncated.jpg"}));
        QCOMPARE(screen->collectionView()->numberOfItemsInSection(0), 3);
        const QSizeF item = screen->collectionView()->collectionViewLayout().itemSize;
        // 75 * 375 / 320 = 87.890625 points on each side.
        QCOMPARE(item, QSizeF(75 * 375 / 320.0, 75 * 375 / 320.0));
        QCOMPARE(screen->bottomView()->height(), PhotoCollectionBottomView::kHeight);
        // With nothing selected, both preview and upload stay disabled.
        QVERIFY(!screen->bottomView()->scanBtn()->isEnabled());
        QVERIFY(!screen->bottomView()->uploadBtn()->isEnabled());
        // The upright thumbnail of the turned picture arrives.
        auto *rotated =
            qobject_cast<PhotoCollectionCell *>(screen->collectionView()->cellForItemAtIndexPath({0, 1}));
        QVERIFY(rotated);
        WAIT_VERIFY(rotated->photoImageV()->hasImage());
        // The file stores 40x20 pixels, so a taller-than-wide thumbnail proves orientation 6 was
        // applied.
        QVERIFY(rotated->photoImageV()->image().height() > rotated->photoImageV()->image().width());
    }

    void aLongAlbumStartsAtItsNewestPictures()
    {
        // Row 1 is the 40-picture Trip album. Opening it without animation leaves only the virtual
        // second to wait.
        groupsScreen()->pushToAssetsVC(1, false);
        clock->advance(1000);
        PhotoCollectionVC *screen = grid();
        QCOMPARE(screen->assets().size(), 40);
        // A positive offset together with a laid-out cell for item 39 shows the grid starts
        // scrolled to its last pictures.
        QVERIFY(screen->collectionView()->contentOffset().y() > 0);
        QVERIFY(screen->collectionView()->cellForItemAtIndexPath({0, 39}));
    }

    void selectionLimit()
    {
        PhotoCollectionVC *screen = grid();
        // toggleSelection returns true when the change is accepted. Items 2 and 0 fill the limit
        // of two.
        QVERIFY(screen->toggleSelection(2));
        QVERIFY(screen->toggleSelection(0));
        QCOMPARE(screen->bottomView()->selectedCountsLabel()->text(), QString("2"));
        QVERIFY(screen->bottomView()->uploadBtn()->isEnabled());
        auto *cell =
            qobject_cast<PhotoCollectionCell *>(screen->collectionView()->cellForItemAtIndexPath({0, 0}));
        QVERIFY(cell->isMarked());

        // A third is refused with the alert, and nothing changes.
        cell = qobject_cast<PhotoCollectionCell *>(screen->collectionView()->cellForItemAtIndexPath({0, 1}));
        // The third mark goes through the cell's own button, so the refusal path the user meets is
        // what runs.
        cell->isSelectedButton()->click();
        QVERIFY(!cell->isMarked());
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        // The 2 in the title is the limit set in init.
        QCOMPARE(AlertView::visibleAlerts().first()->title(), QString("你最多只能选择2张图片"));
        QCOMPARE(AlertView::visibleAlerts().first()->buttonTitles(), QStringList{"我知道了"});
        QCOMPARE(screen->selectedAssets().size(), 2);

        // Unmarking frees a place; marking order is kept.
        QVERIFY(screen->toggleSelection(2));
        QCOMPARE(screen->bottomView()->selectedCountsLabel()->text(), QString("1"));
        QVERIFY(screen->toggleSelection(1));
        // Item 0 was marked before item 1, so the list follows marking order.
        QCOMPARE(screen->selectedAssets(), (QStringList{screen->assets().at(0), screen->assets().at(1)}));
        QVERIFY(screen->toggleSelection(0));
        QVERIFY(screen->toggleSelection(1));
        // A little past the shrink duration the count label has hidden itself. Preview disables
        // again with no selection.
        clock->advance(PhotoCollectionBottomView::kCountShrinkMs + 16);
        QVERIFY(!screen->bottomView()->selectedCountsLabel()->isVisibleTo(screen->bottomView()));
        QVERIFY(!screen->bottomView()->scanBtn()->isEnabled());
    }

    // Marking springs the mark in from 0.8 of its size and the count in from nothing; unmarking the
    // last shrinks the count away, and a mark during the shrink brings it back for good.
    void marksAndCountSpringIn()
    {
        PhotoCollectionVC *screen = grid();
        PhotoCollectionBottomView *bar = screen->bottomView();
        Label *count = bar->selectedCountsLabel();
        auto *cell =
            qobject_cast<PhotoCollectionCell *>(screen->collectionView()->cellForItemAtIndexPath({0, 0}));
        const QRect markRest = cell->isSelectedImageV()->geometry();
        cell->isSelectedButton()->click();
        // Right after the click the mark sits at its start scale around its resting frame.
        QCOMPARE(cell->isSelectedImageV()->geometry(),
                 Animation::scaledFrame(markRest, PhotoCollectionCell::kMarkStartScale));
        QVERIFY(count->isVisibleTo(bar));
        // The count starts as an empty rectangle centred on its final frame, and after
        // kCountSpringMs it fills that frame.
        QVERIFY(count->geometry().isEmpty());
        QCOMPARE(count->geometry().center(), bar->countFrame().center());
        clock->advance(PhotoCollectionBottomView::kCountSpringMs);
        QCOMPARE(count->geometry(), bar->countFrame());
        QCOMPARE(count->text(), QString("1"));
        // The rest of the mark's spring time brings it to rest. This assumes kSpringMs is at least
        // kCountSpringMs.
        clock->advance(PhotoCollectionCell::kSpringMs - PhotoCollectionBottomView::kCountSpringMs);
        QCOMPARE(cell->isSelectedImageV()->geometry(), markRest);

        cell->isSelectedButton()->click();
        QVERIFY(!bar->uploadBtn()->isEnabled());
        // Unmarking puts the mark straight back at rest with no animation, while the count begins
        // to shrink.
        QCOMPARE(cell->isSelectedImageV()->geometry(), markRest);
        clock->advance(PhotoCollectionBottomView::kCountShrinkMs / 2);
        QVERIFY(count->isVisibleTo(bar));
        // Halfway through the shrink, the label is still shown at a width strictly between 0 and
        // its full side.
        QVERIFY(count->width() > 0 && count->width() < PhotoCollectionBottomView::kCountSide);
        cell->isSelectedButton()->click();
        // Marking again mid-shrink cancels the hide: a full shrink time later the label is still
        // shown, and one spring later it is back at full size.
        clock->advance(PhotoCollectionBottomView::kCountShrinkMs);
        QVERIFY(count->isVisibleTo(bar));
        clock->advance(PhotoCollectionBottomView::kCountSpringMs);
        QCOMPARE(count->geometry(), bar->countFrame());

        cell->isSelectedButton()->click();
        clock->advance(PhotoCollectionBottomView::kCountShrinkMs + 16);
        QVERIFY(!count->isVisibleTo(bar));
        QVERIFY(count->geometry().isEmpty());
    }

    void preview()
    {
        PhotoCollectionVC *screen = grid();
        // Tapping item 1 opens the browser on all three pictures of the album, starting at index
        // 1.
        screen->didSelectItemAtIndexPath(screen->collectionView(), {0, 1});
        clock->advance(1000);
        auto *browser = qobject_cast<PhotoBrowserViewController *>(picker->topViewController());
        QVERIFY(browser);
        QCOMPARE(browser->numberOfPhotos(), 3);
        QCOMPARE(browser->currentIndex(), 1);
        QVERIFY(!browser->doneItem()->isEnabled());
        PicView *page = browser->pageAt(1);
        QVERIFY(page);
        WAIT_VERIFY(page->hasImage());
        // The browser's toggle changes the grid's own selection, so the two screens share one
        // selection list.
        browser->toggleSelection();
        QCOMPARE(screen->selectedAssets(), QStringList{screen->assets().at(1)});
        QVERIFY(browser->doneItem()->isEnabled());
        picker->popViewControllerAnimated(false);
        clock->advance(1000);

        // The bar's preview shows the chosen pictures only.
        screen->bottomView()->scanBtn()->click();
        clock->advance(1000);
        browser = qobject_cast<PhotoBrowserViewController *>(picker->topViewController());
        QCOMPARE(browser->numberOfPhotos(), 1);
        browser->toggleSelection();
        QVERIFY(screen->selectedAssets().isEmpty());
        QVERIFY(!browser->doneItem()->isEnabled());
    }

    // Opened from the sheet as the reader opens it (the client's bar, in the client's font), a Latin
    // album name and the preview's counter stand whole in the bar, not cut off with "…".
    void latinTitlesShowWhole_data()
    {
        QTest::addColumn<QString>("album");
        // Each row's name becomes an album folder of six pictures, written after init has already
        // listed the library.
        QTest::newRow("newsclient") << "newsclient";
        QTest::newRow("Photos") << "Photos";
    }
    void latinTitlesShowWhole()
    {
        QFETCH(QString, album);
        for (int i = 0; i < 6; ++i)
            write(path(album + QStringLiteral("/%1.jpg").arg(i)), jpeg(16, 16));
        // Closing the picker from init and reopening it from the upload action sheet makes it list
        // the new album too.
        window->rootViewController()->dismissViewControllerAnimated(false);
        clock->advance(1000);
        UploadImageManager::manager()->showUploadImageActionSheetInViewController(
            window->rootViewController(), 1, {}, {});
        // Button 2 of the sheet opens the album picker, and the open-first delay then pushes the
        // first album again.
        ActionSheet::visibleSheets().first()->tapButton(2); // "相册选取"
        clock->advance(PhotoGroupsVC::kOpenFirstDelayMs + 1000);
        picker =
            qobject_cast<NavigationController *>(window->rootViewController()->presentedViewController());
        QVERIFY(picker);
        picker->popViewControllerAnimated(false); // from the first album back to the list
        clock->advance(1000);
        QWidget *shown = &*window;
        PointerDrag pointer(shown);
        // PointerDrag clicks in window coordinates, so each target's centre is mapped into the
        // window.
        const auto centreOf = [shown](QWidget *widget) {
            return widget->mapTo(shown, widget->rect().center());
        };
        const auto titleShown = [this]() {
            Label *title = picker->navigationBar()->titleLabel();
            // Yields an empty string when the bar's title is hidden, so a missing title fails the
            // comparison.
            return title->isVisible() ? title->displayedText() : QString();
        };

        // The album's row, then its grid: the album's name in the bar.
        PhotoGroupsVC *groups = groupsScreen();
        QVERIFY(groups);
        int row = -1;
        // Finds the album's row by its shown name. If several rows matched, the last one would be
        // used.
        for (int i = 0; i < groups->tableView()->numberOfRowsInSection(0); ++i) {
            auto *cell = qobject_cast<PhotoGroupCell *>(groups->tableView()->cellForRowAtIndexPath({0, i}));
            if (cell && cell->titleLabel()->text() == album)
                row = i;
        }
        QVERIFY(row >= 0);
        pointer.click(centreOf(groups->tableView()->cellForRowAtIndexPath({0, row})));
        clock->advance(1000);
        QVERIFY(grid());
        QCOMPARE(grid()->title(), album);
        QCOMPARE(titleShown(), album);

        // The second picture's preview: "2/6".
        pointer.click(centreOf(grid()->collectionView()->cellForItemAtIndexPath({0, 1})));
        clock->advance(1000);
        QVERIFY(qobject_cast<PhotoBrowserViewController *>(picker->topViewController()));
        // The counter is the index plus one, over the count: item 1 of 6 shows "2/6".
        QCOMPARE(titleShown(), QString("2/6"));
    }

    void uploadSendsTheTurnedPictureUprightAndCloses()
    {
        // Uploading needs a signed-in user.
        signIn();
        PhotoCollectionVC *screen = grid();
        // Item 1 is b-rotated.jpg.
        QVERIFY(screen->toggleSelection(1));
        Button *send = screen->bottomView()->uploadBtn();
        send->click();
        QVERIFY(UploadImageManager::manager()->isUploading());
        // While sending, the bar ignores the mouse, so a second tap cannot start another upload.
        QVERIFY(screen->bottomView()->testAttribute(Qt::WA_TransparentForMouseEvents));
        WAIT_VERIFY(!UploadImageManager::manager()->isUploading());
        clock->advance(1000);
        // A finished upload dismisses the whole picker.
        QVERIFY(!window->rootViewController()->presentedViewController());
        const auto uploads = (*portal)->requests(Portal::Service::Forum, "/plugin.php");
        QCOMPARE(uploads.size(), 1);
        const auto parts =
            ForumService::parseMultipart(uploads.first().header("Content-Type"), uploads.first().body);
        QVERIFY(parts);
        QImage sent;
        QVERIFY(sent.loadFromData(parts->last().body, "JPG"));
        // The stored 40x20 picture turns upright to 20x40. Scaled up, it keeps that 1:2 shape as
        // 750x1500.
        QCOMPARE(sent.size(), QSize(750, 1500));
    }

    // A chosen picture that cannot be read whole is refused with a message and its mark goes; the
    // other chosen picture is not sent either, and the picker stays for another choice.
    void anUnreadablePictureIsRefused_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("removed");
        // Index 2 is the JPEG cut to half its bytes. Index 0 is a.jpg, deleted after the grid has
        // listed it.
        QTest::newRow("cut-off JPEG") << 2 << false;
        QTest::newRow("gone since listing") << 0 << true;
    }

    void anUnreadablePictureIsRefused()
    {
        QFETCH(int, index);
        QFETCH(bool, removed);
        signIn();
        PhotoCollectionVC *screen = grid();
        QVERIFY(screen->toggleSelection(1));
        QVERIFY(screen->toggleSelection(index));
        if (removed)
            QVERIFY(QFile::remove(screen->assets().at(index)));
        Button *send = screen->bottomView()->uploadBtn();
        QVERIFY(send->isVisible() && send->isEnabled());
        // A real mouse click, which is why the button must be visible and enabled first.
        QTest::mouseClick(send, Qt::LeftButton);
        // The refusal happens before any upload starts: no request reaches the forum service, and
        // the bar accepts the mouse again.
        QVERIFY(!UploadImageManager::manager()->isUploading());
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        QCOMPARE(AlertView::visibleAlerts().first()->title(), QString("图片已损坏，请重新选择"));
        QCOMPARE(AlertView::visibleAlerts().first()->buttonTitles(), QStringList{"我知道了"});
        // Only the faulty picture loses its mark. Item 1 stays selected and the count reads 1.
        QCOMPARE(screen->selectedAssets(), QStringList{screen->assets().at(1)});
        QCOMPARE(screen->bottomView()->selectedCountsLabel()->text(), QString("1"));
        QVERIFY((*portal)->requests(Portal::Service::Forum).isEmpty());
        QVERIFY(!screen->bottomView()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(window->rootViewController()->presentedViewController());
    }

    void cancelClosesThePicker()
    {
        // The grid's cancel action dismisses the whole picker, not just the grid.
        grid()->dismissVC();
        clock->advance(1000);
        QVERIFY(!window->rootViewController()->presentedViewController());
    }
};

// Generates main() to run every private slot with init and cleanup around each.
QTEST_MAIN(TestPhotoPicker)
#include "tst_photo_picker.moc"
