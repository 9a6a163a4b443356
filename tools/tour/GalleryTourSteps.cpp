/*
 * Builds the tour steps for the picture screens. The first step pushes a picture pager for one set
 * on the selected tab and keeps it in a shared guarded pointer. The last-picture and related steps
 * reuse that pager, so they must run after the first and do nothing once it is gone. Each step
 * flushes or advances the virtual clock and waits up to 8 s for its pictures. The viewer and
 * save-grid steps present their screens over the tabs, with pictures from the portal's cache
 * service.
 */
#include "GalleryTourSteps.h"

#include "TourContext.h"

#include "AppDelegate.h"
#include "Common/QXTabBarViewController.h"
#include "Common/WelcomeView.h"
#include "Gallery/BBSPicturePageViewController.h"
#include "Gallery/CosCollectionCell.h"
#include "Gallery/CosImagesCollectionViewController.h"
#include "Gallery/PicView.h"
#include "Gallery/PicturePageViewController.h"
#include "Gallery/PictureViewController.h"
#include "Gallery/RelevantPicViewController.h"
#include "Portal.h"
#include "Wait.h"

#include "Common/JVTapableImageView.h"
#include "Foundation/Scheduler.h"
#include "UI/Button.h"
#include "UI/CollectionView.h"
#include "UI/ImageView.h"
#include "UI/NavigationController.h"
#include "UI/Window.h"

#include <QPointer>

namespace {
// The one pager the steps share. QPointer turns null when the pager is deleted, so later steps
// test it instead of touching a freed object.
QPointer<PicturePageViewController> &shownPager()
{
    static QPointer<PicturePageViewController> pager;
    return pager;
}

// Shows page index of the set (or the related-sets page for -1) and waits for its picture.
void showPage(TourContext &tour, qsizetype index)
{
    PicturePageViewController *pager = shownPager();
    if (!pager)
        return;
    ViewController *page = nullptr;
    // For -1, a page for the last picture is built only to ask the pager which page follows it.
    // The unique_ptr deletes that temporary page after the call.
    if (index < 0) {
        std::unique_ptr<PictureViewController> last(PictureViewController::pictureViewControllerForPageIndex(
            pager->picData().size() - 1, pager->picData()));
        page = pager->viewControllerAfterViewController(pager, last.get());
    } else {
        // A picture page built here gets the pager as its delegate.
        page = PictureViewController::pictureViewControllerForPageIndex(index, pager->picData());
        if (auto *picture = qobject_cast<PictureViewController *>(page))
            picture->setDelegate(pager);
    }
    if (!page)
        return;
    // The page is shown without animation, and the clock is flushed so its queued load work starts
    // before the wait.
    pager->setViewControllers({page}, PageViewController::NavigationDirection::Forward, false);
    tour.clock.flush();
    // Guarded, because the page may be deleted while the wait runs the event loop.
    const QPointer<ViewController> shown = page;
    waitFor(
        [shown] {
            // A page deleted meanwhile ends the wait at once instead of holding it for the full 8
            // s.
            if (!shown)
                return true;
            // A picture page is ready when its picture view exists and its progress view is gone.
            // The related page is ready when no laid-out tile (width above 0) still holds a ring
            // progress view.
            if (auto *picture = qobject_cast<PictureViewController *>(shown.data()))
                return picture->picView() && !picture->picView()->progressView();
            if (auto *related = qobject_cast<RelevantPicViewController *>(shown.data())) {
                for (JVTapableImageView *tile : related->tiles())
                    if (tile->width() > 0 && tile->findChild<RingProgressView *>())
                        return false;
            }
            return true;
        },
        8000);
    tour.clock.advance(400); // the fade-in
}

void dismissPresented(TourContext &tour)
{
    if (ViewController *presented = tour.tabs.presentedViewController())
        presented->dismissViewControllerAnimated(false);
    tour.clock.flush();
}
} // namespace

TourStep galleryFirstPictureStep()
{
    return {"gallery-set-first", [](TourContext &tour) {
                // A set of twelve pictures with captions of several lines, on its first picture. The
                // welcome guide of the step before goes first.
                if (Window *window = tour.app.window())
                    qDeleteAll(window->findChildren<WelcomeView *>());
                // Failures set on the portal by earlier steps are cleared so this set's data and
                // pictures arrive.
                tour.portal.clearFailures();
                // Nothing of the steps before stays presented over the tabs.
                if (auto *presented = tour.tabs.presentedViewController())
                    presented->dismissViewControllerAnimated(false, nullptr);
                auto *nav = qobject_cast<NavigationController *>(tour.tabs.selectedViewController());
                if (!nav)
                    return;
                auto *pager = new PicturePageViewController;
                // The set is chosen by its aid alone; the pager fetches the rest.
                pager->bindData({{"aid", "2112"}});
                pager->setHidesBottomBarWhenPushed(true);
                nav->pushViewController(pager, false);
                // Stored before the waits so the later steps find the pager even if this step
                // returns early.
                shownPager() = pager;
                const QPointer<PicturePageViewController> guard = pager;
                // Waits until the pager has its first page, that is until the set's data has
                // arrived, or until the pager is gone.
                waitFor([guard] { return !guard || !guard->viewControllers().isEmpty(); }, 8000);
                // Replaces the pager's own first page with one built by showPage, which also waits
                // for its picture.
                showPage(tour, 0);
                // Advances past the pager's recolour delay so the picture shows the colours that
                // follow it.
                tour.clock.advance(PicturePageViewController::kRecolourDelayMs);
            }};
}

TourStep galleryLastPictureStep()
{
    return {"gallery-set-last", [](TourContext &tour) {
                // Does nothing when the first step left no pager.
                if (shownPager())
                    showPage(tour, shownPager()->picData().size() - 1);
            }};
}

TourStep galleryRelatedStep()
{
    // -1 asks showPage for the page after the last picture, the related sets.
    return {"gallery-related", [](TourContext &tour) { showPage(tour, -1); }};
}

TourStep galleryViewerStep()
{
    return {"gallery-viewer", [](TourContext &tour) {
                // A picture tapped in an article: the viewer with that one picture.
                auto *viewer = new BBSPicturePageViewController;
                // One image and a start index of 0. The URL path carries the picture size,
                // 960x640.
                viewer->bindData(
                    {{"images", QVariantList{QVariantMap{{"pic", tour.portal.baseUrl(Portal::Service::Cache) +
                                                                     "/pic/960x640/viewer.jpg"}}}},
                     {"startIndex", 0}});
                tour.tabs.presentViewController(viewer, false);
                tour.clock.flush();
                const QPointer<BBSPicturePageViewController> guard = viewer;
                waitFor(
                    [guard] {
                        auto *page = guard ? guard->currentPictureViewController() : nullptr;
                        // Ready when the viewer or its current page is gone, or when the picture
                        // view holds its image.
                        return !page || (page->picView() && page->picView()->hasImage());
                    },
                    8000);
                tour.clock.advance(400);
            }};
}

TourStep gallerySaveGridStep()
{
    return {"gallery-save-grid", [](TourContext &tour) {
                // The save grid of an album with two pictures marked.
                dismissPresented(tour);
                // Eight sizes, one per picture. Each URL embeds width, height and index; entry 2,
                // for example, gives /pic/960x640/grid-2.jpg.
                static const QList<QSize> sizes{{640, 960}, {640, 853}, {960, 640}, {640, 1138},
                                                {640, 800}, {640, 960}, {960, 640}, {640, 853}};
                QVariantList pictures;
                for (int i = 0; i < sizes.size(); ++i)
                    pictures << QVariantMap{{"pic", tour.portal.baseUrl(Portal::Service::Cache) +
                                                        QString("/pic/%1x%2/grid-%3.jpg")
                                                            .arg(sizes[i].width())
                                                            .arg(sizes[i].height())
                                                            .arg(i)}};
                auto *grid = new CosImagesCollectionViewController;
                grid->bindData({{"picData", pictures}});
                tour.tabs.presentViewController(new NavigationController(grid), false);
                tour.clock.flush();
                const QPointer<CosImagesCollectionViewController> guard = grid;
                // Returns null once the grid is deleted. The cast assumes every cell of this grid
                // is a CosCollectionCell.
                auto cell = [guard](int i) {
                    return guard ? static_cast<CosCollectionCell *>(
                                       guard->collectionView()->cellForItemAtIndexPath({0, i}))
                                 : nullptr;
                };
                waitFor(
                    [cell] {
                        // Only the first two cells, the ones marked below, must have their
                        // pictures; a cell not yet made does not hold up the wait.
                        for (int i = 0; i < 2; ++i)
                            if (cell(i) && !cell(i)->photoImageV()->hasImage())
                                return false;
                        return true;
                    },
                    8000);
                // Marks the second and then the first picture by clicking their select buttons. A
                // cell that does not exist is skipped.
                for (int i : {1, 0})
                    if (CosCollectionCell *c = cell(i))
                        c->isSelectedButton()->click();
                // Advances through the select button's spring animation so the marks are at rest
                // in the picture.
                tour.clock.advance(CosCollectionCell::kSpringMs);
            }};
}
