#pragma once

#include "UI/ViewController.h"

#include <QVariantList>

class PicView;
class PictureViewDelegate;

// One page of a picture set: the zoomable picture of entry pageIndex of picList ("pic" is the
// picture's address), as large as the screen on black.
class PictureViewController : public ViewController
{
    Q_OBJECT
public:
    // A new page for index, or null when index is outside the list.
    static PictureViewController *pictureViewControllerForPageIndex(qsizetype index,
                                                                    const QVariantList &picList);

    PictureViewController(qsizetype pageIndex, const QVariantList &picList, QObject *parent = nullptr);

    qsizetype pageIndex() const { return m_pageIndex; }
    QVariantList picList() const { return m_picList; }
    // Made when the view loads.
    PicView *picView() const { return m_picView; }

    // Writes the page's picture to the photo album and shows "保存成功！" or "保存失败，请重试" on
    // screen for 1.5 s; false (and nothing written) while the picture has not arrived.
    bool savePictureToAlbum(ViewController *screen);

    PictureViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(PictureViewDelegate *delegate) { m_delegate = delegate; }

    void viewWillAppear(bool animated) override;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    qsizetype m_pageIndex;
    QVariantList m_picList;
    PicView *m_picView = nullptr;
    PictureViewDelegate *m_delegate = nullptr;
};
