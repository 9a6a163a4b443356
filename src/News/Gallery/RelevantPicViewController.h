#pragma once

#include "UI/NavigationController.h"
#include "UI/ViewController.h"

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QVariantList>

class JVTapableImageView;
class RelevantPictureViewDelegate;

// The page after the last picture of a set: up to five related sets as picture tiles with their
// titles on a dark band. A tap on a tile pushes a new pager for that set onto the pager's navigation
// controller.
class RelevantPicViewController : public ViewController
{
    Q_OBJECT
public:
    static constexpr int kMaximumTiles = 5;

    explicit RelevantPicViewController(QObject *parent = nullptr);

    // "relevant" -> relevantData (a list of item maps); "navigationController" ->
    // newsNavigationController (the controller as a QObject pointer).
    void bindData(const QVariantMap &data) override;

    RelevantPictureViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(RelevantPictureViewDelegate *delegate) { m_delegate = delegate; }
    QVariantList relevantData() const { return m_relevantData; }
    NavigationController *newsNavigationController() const { return m_newsNavigationController; }

    // The frame of tile index on a screen of the given size, laid out from a design for a 320-pt-wide
    // screen (two columns of 159 with a gap of 2) scaled to the screen; the third tile spans the page
    // width. Tiles from the sixth on get an empty frame.
    static QRectF tileFrame(int index, const QSizeF &screen, qreal pageWidth);

    // One tile per set shown: the first kMaximumTiles sets.
    QList<JVTapableImageView *> tiles() const { return m_tiles; }

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    void viewDidLoad() override;

private:
    void openItem(int index);

    RelevantPictureViewDelegate *m_delegate = nullptr;
    QVariantList m_relevantData;
    QPointer<NavigationController> m_newsNavigationController;
    QList<JVTapableImageView *> m_tiles;
};
