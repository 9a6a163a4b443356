/*
 * Gives a ScrollView at most one EWPullToRefreshView header, looked up through AttachedObject.
 * Showing or hiding it starts or stops the header's observation of the scroll view.
 */
#include "UIScrollView+EWPullToRefresh.h"

#include "Common/EWPullToRefreshView.h"

#include "Foundation/AttachedObject.h"
#include "UI/ScrollView.h"

namespace PullToRefresh {

void addPullToRefreshWithActionHandler(ScrollView *scrollView, std::function<void()> handler)
{
    // A second call finds the existing header and returns, so the first handler stays.
    if (!scrollView || pullToRefreshView(scrollView))
        return;
    auto *view = new EWPullToRefreshView;
    view->setPullToRefreshActionHandler(std::move(handler));
    view->setScrollView(scrollView);
    scrollView->addSubview(view, EWPullToRefreshView::frameForWidth(scrollView->width()));
    // The insets are recorded after the header is inserted and before it is shown, so
    // resetScrollViewContentInset can later restore them.
    view->setOriginalTopInset(scrollView->contentInset().top);
    view->setOriginalBottomInset(scrollView->contentInset().bottom);
    setPullToRefreshView(scrollView, view);
    setShowsPullToRefresh(scrollView, true);
}

EWPullToRefreshView *pullToRefreshView(const ScrollView *scrollView)
{
    return AttachedObject<EWPullToRefreshView>::of(scrollView);
}

void setPullToRefreshView(ScrollView *scrollView, EWPullToRefreshView *view)
{
    AttachedObject<EWPullToRefreshView>::attach(scrollView, view);
}

void setShowsPullToRefresh(ScrollView *scrollView, bool shows)
{
    EWPullToRefreshView *view = pullToRefreshView(scrollView);
    if (!view)
        return;
    view->setShowsPullToRefresh(shows);
    view->setHidden(!shows);
    if (shows) {
        // Observation only starts when it is not already running; on each resume the frame is
        // refreshed to the scroll view's current width.
        if (!view->isObserving()) {
            view->startObserving();
            scrollView->setContentFrame(view, EWPullToRefreshView::frameForWidth(scrollView->width()));
        }
    } else if (view->isObserving()) {
        view->stopObserving();
        view->resetScrollViewContentInset();
    }
}

bool showsPullToRefresh(const ScrollView *scrollView)
{
    const EWPullToRefreshView *view = pullToRefreshView(scrollView);
    // Reads the hidden flag, which setShowsPullToRefresh keeps as the opposite of shows.
    return view && !view->isHidden();
}

void triggerPullToRefresh(ScrollView *scrollView)
{
    EWPullToRefreshView *view = pullToRefreshView(scrollView);
    if (!view)
        return;
    // Setting the Triggered state comes first, so the header passes through it before its
    // animation starts.
    view->setState(EWPullToRefreshView::Triggered);
    view->startAnimating();
}

} // namespace PullToRefresh
