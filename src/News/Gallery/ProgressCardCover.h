#pragma once

#include <QSize>
#include <QWidget>

// A half-transparent black cover over a view with a white card of rounded corners in its middle: the
// base of the progress cards of picture uploads and album saves, which fill the card.
class ProgressCardCover : public QWidget
{
    Q_OBJECT
public:
    // The card, which holds the subclass's title, bar and buttons.
    QWidget *bgView() const { return m_card; }

protected:
    explicit ProgressCardCover(const QSize &cardSize);

    // Covers the whole of view, on top of its other children, and shows. A null view only shows.
    void cover(QWidget *view);

    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_card = nullptr;
};
