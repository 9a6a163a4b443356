#include "PageControl.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kDot = 7;
constexpr int kPitch = 16;
} // namespace

PageControl::PageControl(QWidget *parent) : QWidget(parent) {}

QSize PageControl::sizeForNumberOfPages(int pages)
{
    return QSize(std::max(0, pages) * kPitch, 37);
}

void PageControl::setNumberOfPages(int pages)
{
    m_numberOfPages = std::max(0, pages);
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

void PageControl::paintEvent(QPaintEvent *event)
{
    if (m_numberOfPages == 0 || (m_hidesForSinglePage && m_numberOfPages == 1))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int total = m_numberOfPages * kPitch;
    const qreal left = (width() - total) / 2.0 + (kPitch - kDot) / 2.0;
    const qreal top = (height() - kDot) / 2.0;
    // Only the dots in the part to paint: a control of thousands of pages paints a few.
    const int from = std::max(0, int(std::floor((event->rect().left() - left) / kPitch)) - 1);
    const int to = std::min(m_numberOfPages - 1, int(std::ceil((event->rect().right() - left) / kPitch)) + 1);
    for (int i = from; i <= to; ++i) {
        painter.setBrush(i == m_currentPage ? m_currentColor : m_pageColor);
        painter.drawEllipse(QRectF(left + i * kPitch, top, kDot, kDot));
    }
}

void PageControl::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void PageControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_numberOfPages < 2 || !rect().contains(event->position().toPoint()))
        return;
    const qreal currentCentre = (width() - m_numberOfPages * kPitch) / 2.0 + (m_currentPage + 0.5) * kPitch;
    const int page = event->position().x() > currentCentre ? m_currentPage + 1 : m_currentPage - 1;
    if (page < 0 || page >= m_numberOfPages)
        return;
    m_currentPage = page;
    update();
    emit valueChanged(page);
}
