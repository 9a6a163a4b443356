#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

// A row of dots, one per page, the current one highlighted. A tap right of the current dot moves one
// page on, left of it one page back, and emits valueChanged(). When there are more pages than dots fit
// in the control's width, it shows the dots that fit, a window around the current page, the ones at
// an edge with more pages beyond drawn smaller.
class PageControl : public QWidget
{
    Q_OBJECT
public:
    explicit PageControl(QWidget *parent = nullptr);

    int numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(int pages);
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool hides);
    void setPageIndicatorTintColor(const QColor &color);
    void setCurrentPageIndicatorTintColor(const QColor &color);

    // The dot of a page in the control's coordinates; empty when that dot is not shown.
    QRectF dotRect(int page) const;
    // How many dots are shown and the page of the first one.
    int visibleDots() const;
    int firstVisibleDot() const;

    static QSize sizeForNumberOfPages(int pages);
    QSize sizeHint() const override { return sizeForNumberOfPages(m_numberOfPages); }

signals:
    void valueChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool isHiddenForPages() const;

    int m_numberOfPages = 0;
    int m_currentPage = 0;
    bool m_hidesForSinglePage = false;
    QColor m_pageColor = QColor(255, 255, 255, 80);
    QColor m_currentColor = Qt::white;
};
