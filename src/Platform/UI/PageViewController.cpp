/*
 * Keeps up to three pages (before, current, after) as child screens laid side by side on a paging
 * ScrollView, and drives their appearance calls by hand. Swipes run through offsetChanged(), which
 * picks the neighbour the content moves toward and starts its appearance, and through settle(),
 * which either makes that neighbour current or undoes the calls. Pages set by code run through
 * setViewControllers() and finishProgrammaticTransition(). Both paths end in reloadNeighbours(),
 * which asks the data source afresh. adopt() and release() record each page's former QObject
 * parent in m_owners, so a page that leaves goes back to that parent or is deleted.
 */
#include "PageViewController.h"

#include "PageViewControllerDataSource.h"
#include "ScrollView.h"

#include <cmath>

namespace {
// An offset this close to the current slot counts as no movement, so tiny drifts start no
// transition.
constexpr qreal kEpsilon = 0.01;
}

PageViewController::PageViewController(QObject *parent) : ViewController(parent) {}

PageViewController::~PageViewController()
{
    // Pages that came with a parent go back to it; the others are deleted with this screen.
    const QList<ViewController *> pages{m_before, m_current, m_after};
    for (ViewController *page : pages) {
        if (!page)
            continue;
        const Owner owner = m_owners.value(page);
        if (!owner.parent)
            continue;
        // Detaching the view keeps it from being deleted along with this screen's widgets, which
        // it sits inside.
        if (page->isViewLoaded()) {
            page->view()->hide();
            page->view()->setParent(nullptr);
        }
        page->willMoveToParentViewController(nullptr);
        page->removeFromParentViewController();
        page->setParent(owner.parent);
    }
}

void PageViewController::setDataSource(PageViewControllerDataSource *dataSource)
{
    m_dataSource = dataSource;
    // While a slide or a drag is running, the neighbours are left alone; the new source is asked
    // at the next settle or finish, which both reload.
    const bool busy = m_programmatic.running || (m_scroll && m_scroll->isDragging());
    if (m_current && !busy)
        reloadNeighbours();
}

QList<ViewController *> PageViewController::viewControllers() const
{
    if (!m_current)
        return {};
    return {m_current.data()};
}

ScrollView *PageViewController::scrollView()
{
    // Calling view() loads the view on first use, and so creates the scroll view.
    view();
    return m_scroll;
}

QWidget *PageViewController::loadView()
{
    QWidget *root = ViewController::loadView();
    m_scroll = new ScrollView(root);
    m_scroll->setPagingEnabled(true);
    m_scroll->setShowsHorizontalScrollIndicator(false);
    m_scroll->setShowsVerticalScrollIndicator(false);
    m_scroll->setScrollsToTop(false);
    m_scroll->setGeometry(root->rect());
    connect(m_scroll, &ScrollView::contentOffsetChanged, this, &PageViewController::offsetChanged);
    // A drag that ends without momentum settles at once; one that decelerates settles when it
    // stops.
    connect(m_scroll, &ScrollView::didEndDragging, this, [this](bool willDecelerate) {
        if (!willDecelerate)
            settle();
    });
    connect(m_scroll, &ScrollView::didEndDecelerating, this, &PageViewController::settle);
    // The slide started by setViewControllers() completes when its scroll animation ends.
    connect(m_scroll, &ScrollView::didEndScrollingAnimation, this,
            &PageViewController::finishProgrammaticTransition);
    return root;
}

void PageViewController::viewDidLayoutSubviews()
{
    if (!m_scroll)
        return;
    // A new size changes pageWidth(), so every slot's frame and the offset are recomputed.
    m_scroll->setGeometry(view()->rect());
    layoutPages();
}

QList<ViewController *> PageViewController::childViewControllersForAppearance() const
{
    return viewControllers();
}

// ---------------------------------------------------------------------------------------------------
// Pages

void PageViewController::adopt(ViewController *page)
{
    // Adopting a page that is already a child does nothing, so setNeighbours() can call this for
    // pages that stay.
    if (!page || page->parentViewController() == this)
        return;
    if (!m_owners.contains(page)) {
        // A page that sits under another parent screen records no owner here, so release() deletes
        // it; only a plain QObject parent is remembered.
        QObject *parent = page->parentViewController() ? nullptr : page->parent();
        m_owners.insert(page, Owner{parent, parent != nullptr});
    }
    addChildViewController(page);
    // A page that was never shown keeps its view unloaded: it loads when the page is first shown.
    if (m_scroll && page->isViewLoaded())
        m_scroll->addSubview(page->view(), QRectF(0, 0, pageWidth(), m_scroll->height()));
    page->didMoveToParentViewController(this);
}

void PageViewController::release(ViewController *page)
{
    if (!page || page->parentViewController() != this)
        return;
    // take() drops the entry, so a page that comes back later records its owner anew.
    const Owner owner = m_owners.take(page);
    page->willMoveToParentViewController(nullptr);
    if (page->isViewLoaded()) {
        page->view()->hide();
        page->view()->setParent(nullptr);
    }
    page->removeFromParentViewController();
    // deleteLater() keeps the object alive until control returns to the event loop, so pointers
    // held during this call stay valid.
    if (owner.parent)
        page->setParent(owner.parent);
    else
        page->deleteLater();
}

void PageViewController::reloadNeighbours(ViewController *previous)
{
    ViewController *before = nullptr;
    ViewController *after = nullptr;
    // With no current page or no data source, both neighbours become empty, which releases the old
    // ones.
    if (m_current && m_dataSource) {
        before = m_dataSource->viewControllerBeforeViewController(this, m_current);
        after = m_dataSource->viewControllerAfterViewController(this, m_current);
    }
    setNeighbours(before, after, previous);
}

void PageViewController::setNeighbours(ViewController *before, ViewController *after,
                                       ViewController *previous)
{
    // A data source that returns the current page, or the same page on both sides, would put one
    // screen in two slots; the duplicate is dropped, and before wins over after.
    if (before == m_current)
        before = nullptr;
    if (after == m_current || after == before)
        after = nullptr;
    // The old pages are captured before the members change; each one is released unless it is
    // still current or one of the new neighbours.
    const QList<ViewController *> old{m_before, m_after, previous};
    m_before = before;
    m_after = after;
    for (ViewController *page : old)
        if (page && page != m_current && page != before && page != after)
            release(page);
    adopt(before);
    adopt(after);
    layoutPages();
}

qreal PageViewController::pageWidth() const
{
    // This is at least 1, so slot arithmetic never divides by zero before the scroll view has a
    // width.
    return m_scroll ? std::max(1, m_scroll->width()) : 1;
}

int PageViewController::slotOf(const ViewController *page) const
{
    // Slots count only the pages present: with no before page, the current page is slot 0 and the
    // after page is slot 1. The result is -1 when the page is not laid out.
    int slot = 0;
    for (const ViewController *candidate : {m_before.data(), m_current.data(), m_after.data()}) {
        if (!candidate)
            continue;
        if (candidate == page)
            return slot;
        ++slot;
    }
    return -1;
}

void PageViewController::placePage(ViewController *page, int slot)
{
    QWidget *pageView = page->view();
    // The view is added only once; later calls only move its frame.
    if (pageView->parentWidget() != m_scroll->contentView())
        m_scroll->addSubview(pageView, QRectF(0, 0, pageWidth(), m_scroll->height()));
    m_scroll->setContentFrame(pageView, QRectF(slot * pageWidth(), 0, pageWidth(), m_scroll->height()));
    pageView->show();
}

void PageViewController::layoutPages()
{
    if (!m_scroll)
        return;
    const qreal width = pageWidth();
    const qreal height = m_scroll->height();
    int placed = 0;
    for (ViewController *page : {m_before.data(), m_current.data(), m_after.data()}) {
        if (!page)
            continue;
        // A neighbour never shown keeps its slot without a view (its view, and so its first load,
        // comes when a swipe or a slide uncovers it).
        if (page == m_current || page->isViewLoaded())
            placePage(page, placed);
        ++placed;
    }
    // The content covers only the pages present, so a swipe past an end has nowhere to go: a
    // current page alone gives one page width of content.
    m_scroll->setContentSize(QSizeF(placed * width, height));
    // The offset snaps to the current slot only when nothing is moving, so a layout during a drag
    // or a slide does not make the content jump.
    if (!m_scroll->isDragging() && !m_scroll->isAnimating())
        m_scroll->setContentOffset(QPointF(std::max(0, slotOf(m_current)) * width, 0));
}

// ---------------------------------------------------------------------------------------------------
// Swipes

void PageViewController::offsetChanged()
{
    // Only user drags count here; the slide of setViewControllers() moves the offset itself and
    // ends in finishProgrammaticTransition().
    if (!m_scroll->isDragging() || !m_current || m_programmatic.running)
        return;
    // dx is how far the content has moved from the current slot, positive toward the after page:
    // with a page width of 300, the current page at slot 1 and an offset of 320, dx = 20, so the
    // after page is the target.
    const qreal dx = m_scroll->contentOffset().x() - slotOf(m_current) * pageWidth();
    ViewController *target = nullptr;
    if (dx > kEpsilon)
        target = m_after;
    else if (dx < -kEpsilon)
        target = m_before;
    // Further moves toward the same side start nothing new; a change of side, or a return to the
    // slot, first undoes the pending calls.
    if (target == m_pending)
        return;
    if (m_pending)
        undoSwipeAppearance();
    if (target) {
        // The swipe uncovers the neighbour: its view is made now, at its slot.
        if (!target->isViewLoaded())
            placePage(target, slotOf(target));
        beginSwipeAppearance(target);
        // The flag stays set after a return to the slot (null target), so settle() still emits
        // didFinishAnimating() for this swipe.
        m_swipeTransition = true;
    }
}

void PageViewController::beginSwipeAppearance(ViewController *target)
{
    m_pending = target;
    // Appearance calls are made only while this screen has appeared; otherwise the swipe is
    // tracked without them.
    m_pendingAppearance = appearanceState() == AppearanceState::Appeared;
    if (!m_pendingAppearance)
        return;
    m_current->beginAppearanceTransition(false, true);
    target->beginAppearanceTransition(true, true);
}

void PageViewController::undoSwipeAppearance()
{
    ViewController *pending = m_pending;
    const bool appearance = m_pendingAppearance;
    m_pending = nullptr;
    m_pendingAppearance = false;
    if (!appearance || !pending || !m_current)
        return;
    // Both reversed calls begin before either ends, so each page gets a matching begin and end
    // pair.
    pending->beginAppearanceTransition(false, true);
    m_current->beginAppearanceTransition(true, true);
    pending->endAppearanceTransition();
    m_current->endAppearanceTransition();
}

void PageViewController::settle()
{
    // Runs after a drag without momentum and after a deceleration; a swipe that never started a
    // transition emits nothing.
    if (m_programmatic.running || !m_current || !m_swipeTransition)
        return;
    m_swipeTransition = false;
    // The nearest slot decides: an offset of 420 with a page width of 300 rounds to slot 1.
    const int slot = int(std::lround(m_scroll->contentOffset().x() / pageWidth()));
    ViewController *previous = m_current;
    // Landing anywhere but the pending neighbour's slot counts as abandoned, including a fling
    // back to the current page.
    if (!m_pending || slot != slotOf(m_pending)) {
        undoSwipeAppearance();
        emit didFinishAnimating(true, {previous}, false);
        return;
    }
    ViewController *next = m_pending;
    const bool appearance = m_pendingAppearance;
    m_pending = nullptr;
    m_pendingAppearance = false;
    if (appearance) {
        previous->endAppearanceTransition();
        next->endAppearanceTransition();
    }
    // The current page changes before the reload so the data source is asked about the new page;
    // the old page is passed as previous, so it is released unless it is now a neighbour.
    m_current = next;
    reloadNeighbours(previous);
    emit didFinishAnimating(true, {previous}, true);
}

void PageViewController::switchAppearance(ViewController *from, ViewController *to)
{
    const AppearanceState state = appearanceState();
    // No appearance calls are made while this screen is off screen.
    if (state == AppearanceState::Disappeared)
        return;
    if (state == AppearanceState::Disappearing) {
        // The old page is leaving with this screen; the new one stays off screen.
        if (from)
            from->endAppearanceTransition();
        return;
    }
    if (from)
        from->beginAppearanceTransition(false, false);
    if (to)
        to->beginAppearanceTransition(true, false);
    if (from)
        from->endAppearanceTransition();
    // While this screen is still appearing, the new page only begins appearing here; its end is
    // left open.
    if (to && state == AppearanceState::Appeared)
        to->endAppearanceTransition();
}

// ---------------------------------------------------------------------------------------------------
// Pages set by code

void PageViewController::setViewControllers(const QList<ViewController *> &viewControllers,
                                            NavigationDirection direction, bool animated,
                                            PageCompletion completion)
{
    ViewController *page = viewControllers.value(0);
    if (!page)
        return;
    // A running slide is completed and a running swipe undone first, so only one transition is in
    // flight and m_current is final.
    finishRunningTransitions();
    // Setting the page already on show only runs the completion.
    if (page == m_current) {
        if (completion)
            completion(true);
        return;
    }
    ViewController *old = m_current;
    adopt(page);

    // The page slides only when there is an old page to slide from and this screen is visible and
    // has appeared; otherwise the switch is immediate.
    const bool slide = animated && old && m_scroll && m_scroll->isVisible() &&
                       appearanceState() == AppearanceState::Appeared;
    if (!slide) {
        switchAppearance(old, page);
        m_current = page;
        reloadNeighbours(old);
        if (completion)
            completion(true);
        return;
    }

    // The new page lies beside the current one on the side it comes from; the content slides to it.
    if (direction == NavigationDirection::Forward)
        setNeighbours(m_before == page ? nullptr : m_before.data(), page);
    else
        setNeighbours(page, m_after == page ? nullptr : m_after.data());
    if (!page->isViewLoaded())
        placePage(page, slotOf(page));
    m_programmatic = Programmatic{true, old, page, true, std::move(completion)};
    old->beginAppearanceTransition(false, true);
    page->beginAppearanceTransition(true, true);
    // Scrolling is off during the slide so a drag cannot compete with it;
    // finishProgrammaticTransition() turns it back on.
    m_scroll->setScrollEnabled(false);
    m_scroll->setContentOffset(QPointF(slotOf(page) * pageWidth(), 0), true);
}

void PageViewController::finishProgrammaticTransition()
{
    if (!m_programmatic.running)
        return;
    // The state is moved out and cleared before any callback, so a completion that calls
    // setViewControllers() again starts from an idle state.
    Programmatic run = std::move(m_programmatic);
    m_programmatic = Programmatic();
    m_scroll->setScrollEnabled(true);
    if (run.appearance) {
        if (run.from)
            run.from->endAppearanceTransition();
        if (run.to)
            run.to->endAppearanceTransition();
    }
    // run.to is a QPointer: if the page was deleted during the slide, the old current page stays.
    if (run.to)
        m_current = run.to;
    reloadNeighbours(run.from);
    if (run.completion)
        run.completion(true);
}

void PageViewController::finishRunningTransitions()
{
    if (m_programmatic.running)
        finishProgrammaticTransition();
    // The offset snaps back to the current slot, since an undone swipe leaves the content between
    // pages.
    if (m_pending || m_swipeTransition) {
        m_swipeTransition = false;
        undoSwipeAppearance();
        if (m_scroll)
            m_scroll->setContentOffset(QPointF(std::max(0, slotOf(m_current)) * pageWidth(), 0));
    }
}
