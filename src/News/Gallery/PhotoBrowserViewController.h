#pragma once

#include "UI/ViewController.h"

#include <QList>
#include <QPointer>

class BarButtonItem;
class Button;
class PhotoCollectionVC;
class PicView;
class ScrollView;

// The preview of the photo picker: the grid's photos() one a page, each a zoomable picture, swiped
// sideways; the round mark at the top right marks or unmarks the current picture, and "完成" sends
// the chosen pictures to the upload (enabled while any are chosen).
class PhotoBrowserViewController : public ViewController
{
    Q_OBJECT
public:
    PhotoBrowserViewController(PhotoCollectionVC *grid, int startIndex);

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    int currentIndex() const { return m_current; }
    void setCurrentPhotoIndex(int index);
    int numberOfPhotos() const;
    // The mark's action on the current picture.
    void toggleSelection();
    // Reads the marks and the count again from the grid.
    void reloadData();

    BarButtonItem *doneItem() const { return m_done; }
    Button *selectionButton() const { return m_mark; }
    // The page of the picture at index when it is made (pages near the current one are).
    PicView *pageAt(int index) const;

protected:
    QWidget *loadView() override;

private:
    void loadPagesNear(int index);
    void updateControls();

    QPointer<PhotoCollectionVC> m_grid;
    int m_current = 0;
    ScrollView *m_pages = nullptr;
    QList<QPointer<PicView>> m_pageViews;
    Button *m_mark = nullptr;
    BarButtonItem *m_done = nullptr;
};
