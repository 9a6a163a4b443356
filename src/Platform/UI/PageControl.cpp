/*
 * Draws the page dots and turns a release into a one-page step. The dot geometry comes from three
 * chained helpers: visibleDots() caps the count at what the width holds, firstVisibleDot() centres
 * that window on the current page, and dotRect() places each dot and shrinks edge dots that have
 * pages beyond them. paintEvent() and mouseReleaseEvent() both take positions from dotRect(), so
 * what is drawn and what a tap is measured against agree.
 */
#include "PageControl.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
// Each dot is kDot across inside a cell kPitch wide; the rest of the cell is the gap between dots.
constexpr int kDot = 7;
constexpr int kPitch = 16;
} // namespace

PageControl::PageControl(QWidget *parent) : QWidget(parent) {}

QSize PageControl::sizeForNumberOfPages(int pages)
{
    // The width is one pitch per page, with a negative count taken as zero; for example, 5 pages
    // give a width of 80.
    return QSize(std::max(0, pages) * kPitch, 37);
}

void PageControl::setNumberOfPages(int pages)
{
    m_numberOfPages = std::max(0, pages);
    // Keeps the current page in range when the count shrinks; with zero pages it becomes 0.
    m_currentPage = std::clamp(m_currentPage, 0, std::max(0, m_numberOfPages - 1));
    updateGeometry();
    update();
}

void PageControl::setCurrentPage(int page)
{
    m_currentPage = std::clamp(page, 0, std::max(0, m_numberOfPages - 1));
    update();
}

void PageControl::setHidesForSinglePage(bool hides)
{
    m_hidesForSinglePage = hides;
    update();
}

void PageControl::setPageIndicatorTintColor(const QColor &color)
{
    m_pageColor = color;
    update();
}

void PageControl::setCurrentPageIndicatorTintColor(const QColor &color)
{
    m_currentColor = color;
    update();
}

int PageControl::visibleDots() const
{
    // There is at least one dot even in a narrow control, and never more dots than pages: 5 pages
    // in a width of 50 give min(5, 3) = 3.
    return std::min(m_numberOfPages, std::max(1, width() / kPitch));
}

int PageControl::firstVisibleDot() const
{
    const int visible = visibleDots();
    // Centres the window on the current page, clamped so it never runs past either end: 10 pages,
    // 3 visible and current page 9 give 9 - 1 = 8, clamped to 7, so dots 7 to 9 show.
    return std::clamp(m_currentPage - visible / 2, 0, std::max(0, m_numberOfPages - visible));
}

QRectF PageControl::dotRect(int page) const
{
    const int first = firstVisibleDot();
    const int visible = visibleDots();
    if (page < first || page >= first + visible || isHiddenForPages())
        return {};
    // The row of visible dots is centred in the width, with each dot centred in its pitch: a width
    // of 100 and 3 dots give (100 - 48) / 2 + 4.5 = 30.5 for the first dot.
    const qreal left = (width() - visible * kPitch) / 2.0 + (kPitch - kDot) / 2.0;
    const QRectF dot(left + (page - first) * kPitch, (height() - kDot) / 2.0, kDot, kDot);
    // A dot at the edge of the row with more pages beyond it is drawn smaller.
    const bool moreBeyond =
        (page == first && first > 0) || (page == first + visible - 1 && page < m_numberOfPages - 1);
    // The current dot keeps its full size even at an edge.
    if (!moreBeyond || page == m_currentPage)
        return dot;
    const qreal small = kDot * 0.6;
    return QRectF(dot.center() - QPointF(small / 2, small / 2), QSizeF(small, small));
}

bool PageControl::isHiddenForPages() const
{
    return m_numberOfPages == 0 || (m_hidesForSinglePage && m_numberOfPages == 1);
}

void PageControl::paintEvent(QPaintEvent *)
{
    if (isHiddenForPages())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Only the dots that fit are drawn, a window of them around the current page: a control of
    // thousands of pages paints a few, and the current dot is always among them.
    const int first = firstVisibleDot();
    for (int i = first; i < first + visibleDots(); ++i) {
        painter.setBrush(i == m_currentPage ? m_currentColor : m_pageColor);
        painter.drawEllipse(dotRect(i));
    }
}

void PageControl::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press makes this widget receive the matching release.
    event->accept();
}

void PageControl::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the control, or with fewer than two pages, changes nothing.
    if (m_numberOfPages < 2 || !rect().contains(event->position().toPoint()))
        return;
    const qreal currentCentre = dotRect(m_currentPage).center().x();
    // A release right of the current dot's centre goes one page forward; anything else goes one
    // page back. A step past either end is dropped by the check below.
    const int page = event->position().x() > currentCentre ? m_currentPage + 1 : m_currentPage - 1;
    if (page < 0 || page >= m_numberOfPages)
        return;
    // Unlike setCurrentPage(), a tap emits valueChanged().
    m_currentPage = page;
    update();
    emit valueChanged(page);
}
