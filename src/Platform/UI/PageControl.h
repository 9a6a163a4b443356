#pragma once

#include <QColor>
#include <QWidget>

// A row of dots, one per page, the current one highlighted. A tap right of the current dot moves one
// page on, left of it one page back, and emits valueChanged().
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

    static QSize sizeForNumberOfPages(int pages);
    QSize sizeHint() const override { return sizeForNumberOfPages(m_numberOfPages); }

signals:
    void valueChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_numberOfPages = 0;
    int m_currentPage = 0;
    bool m_hidesForSinglePage = false;
    QColor m_pageColor = QColor(255, 255, 255, 80);
    QColor m_currentColor = Qt::white;
};
