#pragma once

class PageViewController;
class ViewController;

// Gives a page view controller the pages beside the one on show; nullptr where there is none (the
// pages do not wrap unless the data source makes them).
class PageViewControllerDataSource
{
public:
    virtual ~PageViewControllerDataSource() = default;

    virtual ViewController *viewControllerBeforeViewController(PageViewController *pageViewController,
                                                               ViewController *viewController) = 0;
    virtual ViewController *viewControllerAfterViewController(PageViewController *pageViewController,
                                                              ViewController *viewController) = 0;
};
