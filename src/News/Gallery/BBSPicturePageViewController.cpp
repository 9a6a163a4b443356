/*
 * Shows the bound pictures as full-screen pages of a page view controller. bindData must run
 * before the view loads: viewDidLoad builds the start page and the page dots from m_picData, and
 * the data-source methods build neighbour pages on demand through makePage, which also makes this
 * screen each page's delegate. As a page's picture appears, the current index, the dots and the
 * picture's tap and long-press connections follow it. Closing goes through popAction, guarded by
 * m_closing; the status bar is hidden between viewWillAppear and viewWillDisappear, with the
 * destructor restoring it otherwise.
 */
#include "BBSPicturePageViewController.h"

#include "Gallery/PicView.h"
#include "Gallery/PictureViewController.h"

#include "Common/TapGestureRecognizer.h"
#include "Common/UIActionSheet+Block.h"
#include "Common/UIViewController+AAAHUD.h"

#include "Network/ImageLoader.h"
#include "Services/PhotoAlbum.h"
#include "Services/Services.h"
#include "UI/ActionSheet.h"
#include "UI/ImageView.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/PageControl.h"
#include "UI/StatusBar.h"
#include "UI/Storyboard.h"

#include <QPalette>

namespace {
// Runs during static initialisation, so the "Main" storyboard can create this screen by its
// identifier; the flag exists only to run the lambda.
[[maybe_unused]] const bool registeredBBSPicturePageViewController = [] {
    Storyboard::registerScreen(QStringLiteral("Main"), QStringLiteral("BBSPicturePageViewController"),
                               [] { return new BBSPicturePageViewController; });
    return true;
}();
} // namespace

BBSPicturePageViewController::BBSPicturePageViewController(QObject *parent) : PageViewController(parent) {}

BBSPicturePageViewController::~BBSPicturePageViewController()
{
    // A viewer that goes away without disappearing first still gives the status bar back.
    if (m_hidesStatusBar)
        StatusBar::setHidden(false);
}

void BBSPicturePageViewController::bindData(const QVariantMap &data)
{
    m_picData = data.value(QStringLiteral("images")).toList();
    // toLongLong gives 0 when "startIndex" is absent or not a number, so the first picture shows
    // by default.
    m_startIndex = data.value(QStringLiteral("startIndex")).toLongLong();
}

void BBSPicturePageViewController::viewDidLoad()
{
    PageViewController::viewDidLoad();
    QWidget *screen = view();
    screen->setAutoFillBackground(true);
    QPalette palette = screen->palette();
    palette.setColor(QPalette::Window, Qt::black);
    screen->setPalette(palette);

    makePicViewControllers();

    m_pageControl = new PageControl(screen);
    m_pageControl->setGeometry(0, screen->height() - kPageControlHeight, screen->width(), kPageControlHeight);
    m_pageControl->setNumberOfPages(int(m_picData.size()));
    // One picture, or none, shows no dots.
    m_pageControl->setHidden(m_picData.size() <= 1);
    m_pageControl->setCurrentPage(int(m_startIndex));
    // Presses pass through the dots to the page beneath, so they never block a swipe or a tap.
    m_pageControl->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pageControl->raise();

    // Taps beside the picture close the viewer here; taps on it come from the page (see below).
    m_popTapHandler = new TapGestureRecognizer(screen, [this](TapGestureRecognizer *) { popAction(); });
}

void BBSPicturePageViewController::makePicViewControllers()
{
    // A start index outside the pictures shows no page.
    PictureViewController *page = makePage(m_startIndex);
    m_currentIndex = m_startIndex;
    m_currentPictureViewController = page;
    if (!page)
        return;
    setDataSource(this);
    // Only the start page is built here; its neighbours come later from the data-source methods as
    // the user pages.
    setViewControllers({page}, NavigationDirection::Forward, false);
}

PictureViewController *BBSPicturePageViewController::makePage(qsizetype index)
{
    PictureViewController *page = PictureViewController::pictureViewControllerForPageIndex(index, m_picData);
    // A null page is handed back unchanged to the caller, with no delegate set.
    if (page)
        page->setDelegate(this);
    return page;
}

void BBSPicturePageViewController::viewDidLayoutSubviews()
{
    PageViewController::viewDidLayoutSubviews();
    if (m_pageControl) {
        // Layout repeats the geometry from viewDidLoad so the dots follow size changes, and raises
        // them again above any page added since.
        m_pageControl->setGeometry(0, view()->height() - kPageControlHeight, view()->width(),
                                   kPageControlHeight);
        m_pageControl->raise();
    }
}

ViewController *
BBSPicturePageViewController::viewControllerBeforeViewController(PageViewController *,
                                                                 ViewController *viewController)
{
    auto *page = qobject_cast<PictureViewController *>(viewController);
    // Neighbours are found by index: page 2 asks for pages 1 and 3. A controller that is not a
    // picture page gets no neighbour.
    return page ? makePage(page->pageIndex() - 1) : nullptr;
}

ViewController *
BBSPicturePageViewController::viewControllerAfterViewController(PageViewController *,
                                                                ViewController *viewController)
{
    auto *page = qobject_cast<PictureViewController *>(viewController);
    return page ? makePage(page->pageIndex() + 1) : nullptr;
}

void BBSPicturePageViewController::pictureWillAppearInPicViewController(PictureViewController *page)
{
    // Driven by the page as its picture appears, so the current index follows swipes rather than
    // staying at the start index.
    m_currentIndex = page->pageIndex();
    m_currentPictureViewController = page;
    if (m_pageControl)
        m_pageControl->setCurrentPage(int(m_currentIndex));
    // The picture takes its own presses: its taps close the viewer at once, its long presses offer the
    // save sheet.
    if (PicView *picture = page->picView()) {
        // UniqueConnection keeps a page that appears again, after swiping away and back, from
        // being connected twice, which would close or open the sheet twice per press.
        connect(picture, &PicView::tapped, this, &BBSPicturePageViewController::popAction,
                Qt::UniqueConnection);
        connect(picture, &PicView::longPressed, this, &BBSPicturePageViewController::longPressHandler,
                Qt::UniqueConnection);
    }
}

void BBSPicturePageViewController::popAction()
{
    // m_closing makes the close run once, however many taps or signals arrive; deleting the
    // recognizer stops further taps on the screen.
    if (m_closing)
        return;
    m_closing = true;
    delete m_popTapHandler;
    m_popTapHandler = nullptr;
    dismissViewControllerAnimated(false);
}

void BBSPicturePageViewController::longPressHandler()
{
    // A picture still downloading (or that failed) offers nothing; a sheet on screen is not shown twice.
    if (m_closing || !m_currentPictureViewController || !m_currentPictureViewController->picView() ||
        !m_currentPictureViewController->picView()->hasImage() || m_actionSheet)
        return;
    // The sheet can outlive the screen, so its callback holds a guarded pointer and does nothing
    // once the screen is gone.
    const QPointer<BBSPicturePageViewController> self = this;
    m_actionSheet = Sheet::initWithTitle(QString(),
                                         [self](int index) {
                                             // Only index 1 starts the save; any other index,
                                             // including cancel, does nothing.
                                             if (self && index == 1)
                                                 self->onDownloadButtonPressed();
                                         },
                                         QStringLiteral("取消"), QString(), {QStringLiteral("保存图片")});
    m_actionSheet->show();
}

void BBSPicturePageViewController::onDownloadButtonPressed()
{
    // The guarded pointer is null if the current page has been destroyed, and the save is then
    // dropped.
    if (m_currentPictureViewController)
        m_currentPictureViewController->savePictureToAlbum(this);
}

void BBSPicturePageViewController::viewWillAppear(bool animated)
{
    PageViewController::viewWillAppear(animated);
    if (NavigationController *nav = navigationController()) {
        nav->setNavigationBarHidden(true);
        // The back swipe is turned off so horizontal swipes page through pictures; the flag set
        // below tells the destructor to show the status bar again.
        nav->setInteractivePopEnabled(false);
        nav->navigationBar()->setTranslucent(true);
    }
    m_hidesStatusBar = true;
    StatusBar::setHidden(true);
}

void BBSPicturePageViewController::viewWillDisappear(bool animated)
{
    PageViewController::viewWillDisappear(animated);
    if (NavigationController *nav = navigationController()) {
        // Undoes each change made in viewWillAppear; translucency is set to false.
        nav->setNavigationBarHidden(false);
        nav->setInteractivePopEnabled(true);
        nav->navigationBar()->setTranslucent(false);
    }
    // Cleared so the destructor does not show the status bar a second time.
    m_hidesStatusBar = false;
    StatusBar::setHidden(false);
}
