/*
 * Ties a tab strip to a page view controller over one list of pages. A tap on the strip goes
 * through onSelectedIndex to showTabPage, which slides the page in from its title's side. A
 * completed swipe comes back through pageDidFinishAnimating and selects that page's title.
 * setUpTabbedPages must run first, since attachPages and setTabPages use the screen and controller
 * it stores.
 */
#include "TabbedPages.h"

#include "UI/ViewController.h"

TabbedPages::~TabbedPages()
{
    // The page view and the strip belong to the screen, so their pointers back to this object are
    // cleared; either may never have been made.
    if (m_pageViewController)
        m_pageViewController->setDataSource(nullptr);
    if (m_strip)
        m_strip->setSegmentedControlDelegate(nullptr);
}

void TabbedPages::setUpTabbedPages(ViewController *screen, const StripLook &look)
{
    m_screen = screen;
    m_look = look;
    m_pageViewController = new PageViewController(screen);
    m_pageViewController->setDataSource(this);
    // The screen is the connection's context, so the lambda goes with the screen; only the
    // completed flag is passed on.
    QObject::connect(
        m_pageViewController, &PageViewController::didFinishAnimating, screen,
        [this](bool, const QList<ViewController *> &, bool completed) { pageDidFinishAnimating(completed); });
}

void TabbedPages::attachPages(const QRect &frame)
{
    QWidget *pages = m_pageViewController->view();
    pages->setParent(m_screen->view());
    pages->setGeometry(frame);
    pages->show();
}

void TabbedPages::setTabPages(const QList<ViewController *> &pages, const QStringList &titles, int shown)
{
    // Old pages missing from the new list are deleted later; pages in both lists survive.
    for (ViewController *page : std::as_const(m_pages))
        if (!pages.contains(page))
            page->deleteLater();
    m_pages = pages;
    // The pages belong to the screen; the page view hands them back when they leave.
    for (ViewController *page : std::as_const(m_pages))
        page->setParent(m_screen);
    // Only the page shown is loaded: a page shown on the way to another would load its list too.
    if (!m_pages.isEmpty()) {
        // A shown at or below 0, or past the end, falls back to page 0 with animation; any other
        // index is set at once. With three pages, shown 2 shows page 2 at once, while shown 5
        // slides in page 0.
        const bool first = shown <= 0 || shown >= m_pages.size();
        m_pageViewController->setViewControllers({m_pages.at(first ? 0 : shown)},
                                                 PageViewController::NavigationDirection::Forward, first);
    }
    makeStrip(titles);
}

void TabbedPages::makeStrip(const QStringList &titles)
{
    if (m_strip)
        m_strip->deleteLater();
    QWidget *view = m_screen->view();
    auto *strip =
        new JVSegmentedControl(QRectF(0, 0, view->width(), m_look.height), titles, m_look.tint, view);
    if (m_look.titleColor.isValid())
        strip->setTitleColor(m_look.titleColor);
    strip->setSegmentedControlDelegate(this);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, m_look.background);
    strip->setPalette(palette);
    strip->setAutoFillBackground(true);
    strip->show();
    // Raised so the strip stays above the page view where their frames overlap.
    strip->raise();
    m_strip = strip;
}

int TabbedPages::indexOfPageOnScreen() const
{
    if (!m_pageViewController)
        return -1;
    const QList<ViewController *> shown = m_pageViewController->viewControllers();
    return shown.isEmpty() ? -1 : int(m_pages.indexOf(shown.first()));
}

bool TabbedPages::showTabPage(int index)
{
    if (index < 0 || index >= m_pages.size())
        return false;
    const int onScreen = indexOfPageOnScreen();
    if (onScreen == index)
        return false;
    // Moving to a lower index runs Reverse, otherwise Forward; with nothing on show (-1) it is
    // Forward.
    m_pageViewController->setViewControllers({m_pages.at(index)},
                                             onScreen > index
                                                 ? PageViewController::NavigationDirection::Reverse
                                                 : PageViewController::NavigationDirection::Forward,
                                             true);
    return true;
}

void TabbedPages::onSelectedIndex(int index, JVSegmentedControl *)
{
    // tabPageChosen runs only when the page really changed.
    if (showTabPage(index))
        tabPageChosen(index);
}

void TabbedPages::pageDidFinishAnimating(bool completed)
{
    const int onScreen = indexOfPageOnScreen();
    // Interrupted swipes leave the strip's selection alone and tell subclasses nothing.
    if (!completed || onScreen < 0)
        return;
    if (m_strip)
        m_strip->setSelectedIndex(onScreen);
    tabPageSettled(onScreen);
}

ViewController *TabbedPages::viewControllerBeforeViewController(PageViewController *,
                                                                ViewController *viewController)
{
    const qsizetype i = m_pages.indexOf(viewController);
    // indexOf gives -1 for a page not in the list, so both neighbour methods return nullptr for
    // it; the ends also return nullptr, stopping swipes there.
    return i > 0 ? m_pages.at(i - 1) : nullptr;
}

ViewController *TabbedPages::viewControllerAfterViewController(PageViewController *,
                                                               ViewController *viewController)
{
    const qsizetype i = m_pages.indexOf(viewController);
    return i >= 0 && i + 1 < m_pages.size() ? m_pages.at(i + 1) : nullptr;
}
