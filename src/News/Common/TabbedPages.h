#pragma once

#include "Common/JVSegmentedControl.h"

#include "UI/PageViewController.h"
#include "UI/PageViewControllerDataSource.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QStringList>

class ViewController;

// What a screen with a tab strip over pages paging side by side does (the news index, the cosplay
// index): a tap on a title shows its page, sliding from the side of the title, and a swipe that settles
// on a page selects its title. The screen inherits this next to ViewController and calls
// setUpTabbedPages() once; the page view controller and the pages belong to the screen, the strip
// lies at the top of its view.
class TabbedPages : public PageViewControllerDataSource, public JVSegmentedControlDelegate
{
public:
    struct StripLook
    {
        int height = 0;
        QColor tint;
        QColor background;
        QColor titleColor; // the unselected titles' colour; invalid keeps the strip's own
    };

    ~TabbedPages() override;

    // The position of the page on show, -1 while there is none.
    int indexOfPageOnScreen() const;

    // A tap on a title: its page shows.
    void onSelectedIndex(int index, JVSegmentedControl *segmentedControl) override;
    ViewController *viewControllerBeforeViewController(PageViewController *pageViewController,
                                                       ViewController *viewController) override;
    ViewController *viewControllerAfterViewController(PageViewController *pageViewController,
                                                      ViewController *viewController) override;

protected:
    // Makes the page view controller, a child of the screen; its view is placed with attachPages().
    void setUpTabbedPages(ViewController *screen, const StripLook &look);
    bool hasTabbedPages() const { return !m_pageViewController.isNull(); }
    PageViewController *tabPageViewController() const { return m_pageViewController; }
    const QList<ViewController *> &tabPages() const { return m_pages; }
    JVSegmentedControl *tabStrip() const { return m_strip; }

    // Puts the page view into the screen's view at the frame.
    void attachPages(const QRect &frame);
    // The pages (given to the screen) with their titles: earlier pages go, the first page shows
    // (sliding in) or, with `shown`, that page at once, and a new strip replaces the earlier one.
    void setTabPages(const QList<ViewController *> &pages, const QStringList &titles, int shown = 0);
    // Shows the page at the index; false when there is none there or it is already on show.
    bool showTabPage(int index);

    // A tap on a title brought its page.
    virtual void tabPageChosen(int) {}
    // A swipe settled on the page (its title is selected).
    virtual void tabPageSettled(int) {}

private:
    void makeStrip(const QStringList &titles);
    void pageDidFinishAnimating(bool completed);

    QPointer<ViewController> m_screen;
    StripLook m_look;
    QPointer<PageViewController> m_pageViewController;
    QList<ViewController *> m_pages;
    QPointer<JVSegmentedControl> m_strip;
};
