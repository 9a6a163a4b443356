#include "JVBannerView.h"

#include "JVTapableImageView.h"

#include "UI/Animation.h"
#include "UI/FirstPaint.h"
#include "UI/Font.h"
#include "UI/Label.h"
#include "UI/PageControl.h"
#include "UI/ScrollView.h"
#include "UI/ViewTag.h"

#include <QFile>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {
bool isWebAddress(const QString &entry)
{
    return entry.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           entry.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// A picture among the client's own resources, by name with or without its suffix.
QPixmap resourcePicture(const QString &name)
{
    if (name.isEmpty())
        return {};
    for (const QString &suffix :
         {QString(), QStringLiteral(".png"), QStringLiteral(".svg"), QStringLiteral(".jpg")}) {
        const QString path = QStringLiteral(":/") + name + suffix;
        if (QFile::exists(path)) {
            QPixmap picture(path);
            if (!picture.isNull())
                return picture;
        }
    }
    return {};
}
} // namespace

JVBannerView::JVBannerView(const QRectF &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame.toRect());
    m_scrollView = new ScrollView(this);
    m_scrollView->setGeometry(rect());
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setContentOffset(QPointF(0, 0));
    connect(m_scrollView, &ScrollView::didEndDecelerating, this, &JVBannerView::scrollViewDidEndDecelerating);
    connect(m_scrollView, &ScrollView::contentOffsetChanged, this, &JVBannerView::updatePages);
}

JVBannerView::~JVBannerView()
{
    stopTimer();
}

void JVBannerView::stopTimer()
{
    if (m_autoScrollTimer)
        Scheduler::cancel(m_autoScrollTimer);
    m_autoScrollTimer = 0;
}

void JVBannerView::bindImageNameArray(const QStringList &images, bool autoScrollEnable,
                                      const QStringList &titles)
{
    bindImages(images, titles);
    if (!autoScrollEnable)
        return;
    stopTimer();
    const bool loops = images.size() >= 2;
    m_autoScrollEnable = loops;
    m_scrollView->setScrollEnabled(loops);
    m_autoScrollTimeInterval = kAutoScrollIntervalMs / 1000.0;
    if (loops)
        m_autoScrollTimer = Scheduler::every(
            kAutoScrollIntervalMs, [this] { runScroll(); }, this);
}

void JVBannerView::bindImages(const QStringList &images, const QStringList &titles)
{
    if (images.isEmpty())
        return;
    const int m = int(images.size());
    QStringList names = images;
    QStringList texts = titles.mid(0, m);
    while (texts.size() < m)
        texts.append(QString());
    if (m >= 2) {
        names.prepend(images.last());
        names.append(images.first());
        texts.prepend(texts.last());
        texts.append(texts.at(1));
    }
    // A second bind replaces the pages of the first.
    qDeleteAll(m_pages);
    m_pages.clear();
    delete m_titleLabel;
    delete m_pageControl;
    m_pageControl = nullptr;

    m_imageNameArray = names;
    m_titles = texts;
    m_realPictures = m;
    const int n = int(names.size());
    const qreal w = m_scrollView->width();
    const qreal h = m_scrollView->height();
    m_scrollView->setContentSize(QSizeF(n * w, h));
    m_scrollView->setContentOffset(QPointF(m >= 2 ? w : 0, 0));
    updatePages();

    m_titleLabel = new Label(this);
    m_titleLabel->setGeometry(QRectF(0, height() - kTitleBarHeight, w, kTitleBarHeight).toRect());
    m_titleLabel->setBackgroundColor(QColor(0, 0, 0, 128));
    m_titleLabel->setFontSize(13);
    m_titleLabel->setTextColor(Qt::white);
    showTitle(m >= 2 ? 1 : 0);
    m_titleLabel->show();

    if (m >= 2) {
        // In the banner's bottom right corner, 20 pt per picture but never more than kDotsShare of the
        // width: the title keeps the rest and the control shows a window of dots around the current one.
        const qreal dotsWidth = std::min(20.0 * m, std::floor(w * kDotsShare));
        m_pageControl = new PageControl(this);
        m_pageControl->setGeometry(QRectF(w - dotsWidth, h - 25, dotsWidth, 22).toRect());
        m_pageControl->setPageIndicatorTintColor(Qt::white);
        m_pageControl->setCurrentPageIndicatorTintColor(QColor(255, 168, 0));
        m_pageControl->setNumberOfPages(m);
        m_pageControl->setHidesForSinglePage(true);
        m_pageControl->setCurrentPage(0);
        m_pageControl->show();
        // A tap beside the current dot turns the pictures with it.
        connect(m_pageControl, &PageControl::valueChanged, this, [this](int dot) { slideToPage(dot + 1); });
        // The title's text ends where the dots begin, so a long title never runs under them.
        m_titleLabel->setContentsMargins(0, 0, std::max(0, int(std::ceil(w)) - m_pageControl->x()), 0);
    }
}

ImageView *JVBannerView::makePage(int k)
{
    const int m = m_realPictures;
    const int n = int(m_imageNameArray.size());
    auto *page = new JVTapableImageView;
    page->setContentMode(ImageView::ScaleAspectFill);
    page->setBackgroundColor(QColor(230, 230, 230));
    // The copies report the picture they copy: the front one the last, the back one the first.
    int index = m >= 2 ? k - 1 : 0;
    if (k == 0 && m >= 2)
        index = m - 1;
    else if (k == n - 1 && m >= 2)
        index = 0;
    ViewTag::set(page, kTagBase + index);
    page->setTapHandler([this](JVTapableImageView *view) { presseImageAtIndex(view); });
    const QString &entry = m_imageNameArray.at(k);
    if (isWebAddress(entry)) {
        // Once the first content has painted (at once after that); the page on screen loads its
        // picture sooner (updatePages()), so a start fetches and decodes only the picture it shows.
        FirstPaint::whenPainted(page, [page, entry] {
            if (page->imageURL().isEmpty())
                page->setImageWithURL(entry);
        });
    } else
        page->setImage(resourcePicture(entry));
    const qreal w = m_scrollView->width();
    m_scrollView->addSubview(page, QRectF(k * w, 0, w, m_scrollView->height()));
    return page;
}

void JVBannerView::updatePages()
{
    const int n = int(m_imageNameArray.size());
    const qreal w = m_scrollView->width();
    if (n == 0 || w <= 0)
        return;
    const qreal x = m_scrollView->contentOffset().x();
    const int first = std::max(0, int(std::floor(x / w)) - kPagesMadeAround);
    const int last = std::min(n - 1, int(std::ceil((x + w) / w)) - 1 + kPagesMadeAround);
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (it.key() < first || it.key() > last) {
            // Later: the page may be the one whose tap moved the banner.
            it.value()->hide();
            it.value()->deleteLater();
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    for (int k = first; k <= last; ++k) {
        if (!m_pages.contains(k))
            m_pages.insert(k, makePage(k));
    }
    // The page on screen loads its picture at once.
    const int current = currentPageIndex();
    ImageView *shown = m_pages.value(current);
    if (shown && shown->imageURL().isEmpty() && isWebAddress(m_imageNameArray.value(current)))
        shown->setImageWithURL(m_imageNameArray.at(current));
}

void JVBannerView::showTitle(int page)
{
    if (m_titleLabel && page >= 0 && page < m_titles.size())
        m_titleLabel->setText(QStringLiteral("   ") + m_titles.at(page));
}

int JVBannerView::currentPageIndex() const
{
    const qreal w = m_scrollView->width();
    return w > 0 ? int(std::lround(m_scrollView->contentOffset().x() / w)) : 0;
}

void JVBannerView::runScroll()
{
    slideToPage(currentPageIndex() + 1);
}

void JVBannerView::slideToPage(int page)
{
    if (m_stepping || m_imageNameArray.size() < 2 || page < 0 || page >= m_imageNameArray.size()) {
        // A step already under way lands and sets the dot to the picture shown.
        if (m_pageControl && !m_stepping)
            m_pageControl->setCurrentPage(currentPageIndex() - 1);
        return;
    }
    m_stepping = true;
    const QPointF from = m_scrollView->contentOffset();
    const QPointF to(page * m_scrollView->width(), from.y());
    QPointer<ScrollView> scroll(m_scrollView);
    Animation::animate(
        kStepAnimationMs, 0, Animation::EaseInOut,
        [scroll, from, to](qreal progress) {
            if (scroll)
                scroll->setContentOffset(from + (to - from) * progress);
        },
        [this, scroll, to](bool) {
            m_stepping = false;
            if (!scroll)
                return;
            scroll->setContentOffset(to);
            scrollViewDidEndDecelerating();
        },
        this);
}

void JVBannerView::scrollViewDidEndDecelerating()
{
    const int n = int(m_imageNameArray.size());
    if (n == 0)
        return;
    const qreal w = m_scrollView->width();
    // The page is the rounded one: an offset a fraction off a page edge still lands on that page.
    int page = std::clamp(currentPageIndex(), 0, n - 1);
    if (n >= 3) {
        if (page == 0)
            page = n - 2;
        else if (page == n - 1)
            page = 1;
    }
    m_scrollView->setContentOffset(QPointF(page * w, 0));
    if (m_pageControl)
        m_pageControl->setCurrentPage(page - 1);
    showTitle(page);
}

void JVBannerView::presseImageAtIndex(ImageView *page)
{
    if (m_delegate && page)
        m_delegate->presseImageAtIndex(ViewTag::get(page) - kTagBase);
}
