#pragma once

#include "Gallery/PictureViewDelegate.h"

#include "UI/ActionSheet.h"
#include "UI/PageViewController.h"
#include "UI/PageViewControllerDataSource.h"

#include <QPointer>
#include <QVariantList>

class PageControl;
class PictureViewController;
class TapGestureRecognizer;

// The article picture viewer: the pictures an opener hands over, full screen, one zoomable page each,
// with dots at the bottom and the status bar hidden while it is up. A tap closes it; a long press on a
// loaded picture offers "保存图片".
class BBSPicturePageViewController : public PageViewController,
                                     public PageViewControllerDataSource,
                                     public PictureViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kPageControlHeight = 40;

    explicit BBSPicturePageViewController(QObject *parent = nullptr);
    ~BBSPicturePageViewController() override;

    // "images": the picture entries ({"pic": address}); "startIndex": the page shown first.
    void bindData(const QVariantMap &data) override;

    QVariantList picData() const { return m_picData; }
    qsizetype startIndex() const { return m_startIndex; }
    qsizetype currentIndex() const { return m_currentIndex; }
    PictureViewController *currentPictureViewController() const { return m_currentPictureViewController; }
    PageControl *pageControl() const { return m_pageControl; }
    // The save sheet while it is on screen.
    ActionSheet *actionSheet() const { return m_actionSheet; }

    void popAction();
    void longPressHandler();
    void onDownloadButtonPressed();

    ViewController *viewControllerBeforeViewController(PageViewController *pageViewController,
                                                       ViewController *viewController) override;
    ViewController *viewControllerAfterViewController(PageViewController *pageViewController,
                                                      ViewController *viewController) override;
    void pictureWillAppearInPicViewController(PictureViewController *page) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void makePicViewControllers();
    PictureViewController *makePage(qsizetype index);

    QVariantList m_picData;
    TapGestureRecognizer *m_popTapHandler = nullptr;
    qsizetype m_startIndex = 0;
    PageControl *m_pageControl = nullptr;
    qsizetype m_currentIndex = 0;
    QPointer<PictureViewController> m_currentPictureViewController;
    QPointer<ActionSheet> m_actionSheet;
    bool m_closing = false;
    bool m_hidesStatusBar = false;
};
