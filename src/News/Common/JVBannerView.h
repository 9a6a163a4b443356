#pragma once

#include "Foundation/Scheduler.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

class ImageView;
class Label;
class PageControl;
class ScrollView;

// Told which picture of a banner was tapped (its index in the list that was bound).
class JVBannerViewDelegate
{
public:
    virtual ~JVBannerViewDelegate() = default;
    virtual void presseImageAtIndex(int index) = 0;
};

// The looping picture banner at the top of a news list.
//
// For m >= 2 pictures the pages are a copy of the last picture, the m pictures, and a copy of the
// first (m + 2 pages), and the banner rests on the first real picture; landing on a copy jumps
// without animation to the picture it copies, so swiping is endless both ways. The title of the
// current picture shows on a dark bar along the bottom, a page indicator (m >= 2 only) in the bottom
// right corner. With automatic scrolling the banner moves on by one picture every 8 s, on the
// Scheduler, until it is bound again or destroyed. Pictures with an http(s) address load through the
// image loader; any other entry names a picture among the client's resources (":/"), never a file.
//
// Only the pages on screen and kPagesMadeAround pages either side of them exist as widgets (made and
// dropped as the banner scrolls), so a list of thousands of pictures costs what a few do.
class JVBannerView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAutoScrollIntervalMs = 8000;
    static constexpr int kStepAnimationMs = 300;
    static constexpr int kTitleBarHeight = 28;
    static constexpr int kTagBase = 10000;
    static constexpr int kPagesMadeAround = 3;
    // The most of the banner's width the page dots take; the title has the rest.
    static constexpr qreal kDotsShare = 0.4;

    explicit JVBannerView(const QRectF &frame, QWidget *parent = nullptr);
    ~JVBannerView() override;

    JVBannerViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(JVBannerViewDelegate *delegate) { m_delegate = delegate; }

    // Binds pictures and titles, then, with automatic scrolling asked for, restarts the timer (for two
    // or more pictures). Titles are matched to pictures by position: missing titles are empty, extra
    // ones are dropped.
    void bindImageNameArray(const QStringList &images, bool autoScrollEnable, const QStringList &titles);
    // Builds the pages; an empty picture list changes nothing.
    void bindImages(const QStringList &images, const QStringList &titles);
    // One automatic step: one page on in 0.3 s, then the landing step.
    void runScroll();
    // Slides to a page (copies included) in 0.3 s, then the landing step.
    void slideToPage(int page);
    // The landing step after a swipe or a step: the loop jump, the indicator and the title.
    void scrollViewDidEndDecelerating();
    // What a tap on a page reports to the delegate.
    void presseImageAtIndex(ImageView *page);

    ScrollView *scrollView() const { return m_scrollView; }
    QStringList imageNameArray() const { return m_imageNameArray; }
    QStringList titles() const { return m_titles; }
    // The pages that exist now, in page order.
    QList<ImageView *> imageViewArray() const { return m_pages.values(); }
    // The page at an index (copies included), or null when it is not made now.
    ImageView *pageAt(int page) const { return m_pages.value(page); }
    bool autoScrollEnable() const { return m_autoScrollEnable; }
    qreal autoScrollTimeInterval() const { return m_autoScrollTimeInterval; }
    // The timer's id while it runs, 0 otherwise.
    Scheduler::TimerId autoScrollTimer() const { return m_autoScrollTimer; }
    PageControl *pageControl() const { return m_pageControl; }
    Label *titleLabel() const { return m_titleLabel; }
    // The page the banner rests on (0-based, copies included).
    int currentPageIndex() const;

private:
    void stopTimer();
    void showTitle(int page);
    // Makes the pages near the visible ones and drops the others.
    void updatePages();
    ImageView *makePage(int page);

    JVBannerViewDelegate *m_delegate = nullptr;
    ScrollView *m_scrollView = nullptr;
    QStringList m_imageNameArray;
    QStringList m_titles;
    QMap<int, ImageView *> m_pages; // by page index
    int m_realPictures = 0;
    bool m_autoScrollEnable = false;
    qreal m_autoScrollTimeInterval = 0;
    Scheduler::TimerId m_autoScrollTimer = 0;
    PageControl *m_pageControl = nullptr;
    Label *m_titleLabel = nullptr;
    bool m_stepping = false;
};
