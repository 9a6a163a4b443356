#pragma once

#include <functional>

class EWPullToRefreshView;
class ScrollView;

// The pull-to-refresh header of a scroll view (see EWPullToRefreshView). The header is attached to the
// scroll view (AttachedObject: held weakly; the header is a content child of the scroll view), so a
// change of it reaches the scroll view as a property-change event; pullToRefreshView() finds it.
namespace PullToRefresh {

// Adds a header running handler on each refresh and shows it; a scroll view that has a header keeps
// it (and its handler).
void addPullToRefreshWithActionHandler(ScrollView *scrollView, std::function<void()> handler);

// The scroll view's header, or nullptr.
EWPullToRefreshView *pullToRefreshView(const ScrollView *scrollView);
void setPullToRefreshView(ScrollView *scrollView, EWPullToRefreshView *view);

// Shows or hides the header. Shown, it observes the scroll view; hidden, it stops observing and
// gives the scroll view back its original top inset (its state is left as it is).
void setShowsPullToRefresh(ScrollView *scrollView, bool shows);
bool showsPullToRefresh(const ScrollView *scrollView);

// Starts a refresh from code: the header goes through its triggered state into loading, which runs
// the handler once.
void triggerPullToRefresh(ScrollView *scrollView);

} // namespace PullToRefresh
