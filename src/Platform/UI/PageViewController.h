#pragma once

#include "ViewController.h"

#include <QHash>
#include <QPointer>

class PageViewControllerDataSource;
class ScrollView;

// Screens side by side, one page at a time, swiped horizontally on a paging ScrollView. The page on
// show is set with setViewControllers(); the data source gives the pages before and after it, asked
// afresh each time a page settles (they take their slots beside it). A page's view is loaded when the
// page is first shown: as the page on show, as the page a set by code slides in, or as the neighbour a
// swipe starts to uncover; a neighbour never shown has no view yet.
//
// Appearance: while the page view controller is on screen, a swipe toward a neighbour starts that
// page's appearance (it will appear, the current page will disappear) as soon as the content moves
// toward it; a swipe that is abandoned undoes the calls (the neighbour will and did disappear, the
// current page will and did appear again), a swipe that completes ends them. Every swipe that started
// a transition ends with didFinishAnimating(); pages set by code do not emit it.
//
// Ownership: pages are child screens while they are laid out. A page that had a QObject parent when
// it came in goes back to that parent when it leaves; a page without one belongs to the page view
// controller and is deleted (deleteLater) when it leaves. So a data source that keeps its pages gives
// them a parent.
class PageViewController : public ViewController
{
    Q_OBJECT
public:
    enum class NavigationDirection { Forward, Reverse };
    using PageCompletion = std::function<void(bool finished)>;

    explicit PageViewController(QObject *parent = nullptr);
    ~PageViewController() override;

    // Not owned.
    PageViewControllerDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(PageViewControllerDataSource *dataSource);

    // The page on show (one), or none.
    QList<ViewController *> viewControllers() const;
    // Shows the first screen of the list. Animated (and on screen), the content slides to it from the
    // side the direction gives (forward: from the right); the completion runs when it is there.
    void setViewControllers(const QList<ViewController *> &viewControllers, NavigationDirection direction,
                            bool animated, PageCompletion completion = {});

    // The paging scroll view (tests drag it).
    ScrollView *scrollView();

signals:
    // A swipe that started a transition has settled: previousViewControllers holds the page that was
    // on show when it started; completed tells whether the neighbour is now on show.
    void didFinishAnimating(bool finished, const QList<ViewController *> &previousViewControllers,
                            bool completed);

protected:
    QWidget *loadView() override;
    void viewDidLayoutSubviews() override;
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }
    QList<ViewController *> childViewControllersForAppearance() const override;

private:
    struct Owner
    {
        QPointer<QObject> parent;
        bool hadParent = false;
    };

    void adopt(ViewController *page);
    void release(ViewController *page);
    // Asks the data source for the current page's neighbours and lays the pages out; the former
    // neighbours and `previous` leave unless they are still laid out.
    void reloadNeighbours(ViewController *previous = nullptr);
    void setNeighbours(ViewController *before, ViewController *after, ViewController *previous = nullptr);
    void layoutPages();
    // Loads the page's view if needed, puts it into the scroll view at its slot and shows it.
    void placePage(ViewController *page, int slot);
    int slotOf(const ViewController *page) const;
    qreal pageWidth() const;

    // Swipes.
    void offsetChanged();
    void settle();
    void beginSwipeAppearance(ViewController *target);
    void undoSwipeAppearance();
    // Switches the appearance from one page to another at once, as far as this screen is on screen.
    void switchAppearance(ViewController *from, ViewController *to);

    // Pages set by code.
    void finishProgrammaticTransition();
    void finishRunningTransitions();

    PageViewControllerDataSource *m_dataSource = nullptr;
    ScrollView *m_scroll = nullptr;
    QPointer<ViewController> m_before;
    QPointer<ViewController> m_current;
    QPointer<ViewController> m_after;
    QHash<ViewController *, Owner> m_owners;

    QPointer<ViewController> m_pending; // the neighbour a swipe moves toward
    bool m_pendingAppearance = false;   // whether its appearance calls were started
    bool m_swipeTransition = false;     // whether the running swipe started a transition

    struct Programmatic
    {
        bool running = false;
        QPointer<ViewController> from;
        QPointer<ViewController> to;
        bool appearance = false;
        PageCompletion completion;
    } m_programmatic;
};
