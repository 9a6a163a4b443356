#pragma once

#include "Gallery/PictureViewController.h"
#include "Gallery/PictureViewDelegate.h"
#include "Gallery/RelevantPictureViewDelegate.h"

#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/PageViewController.h"
#include "UI/PageViewControllerDataSource.h"

#include <QJsonValue>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

class PicBottomView;
class TapGestureRecognizer;

// The picture-set pager: one zoomable picture per page, swiped sideways, with a bottom bar (title,
// position, caption, share and save), a comment-count button that opens the comments, and the
// related-sets page after the last picture when the set has related sets.
class PicturePageViewController : public PageViewController,
                                  public PageViewControllerDataSource,
                                  public PictureViewDelegate,
                                  public RelevantPictureViewDelegate
{
    Q_OBJECT
public:
    static const QColor kCountColor;         // RGB(255,127,2), after the first count answer
    static const QColor kCountReturnedColor; // RGB(40,32,73), after the related-sets page
    static constexpr int kRecolourDelayMs = 500;

    explicit PicturePageViewController(QObject *parent = nullptr);
    ~PicturePageViewController() override;

    // "aid" and "isFromWebView" (absent means false); other keys are ignored. Loads the view, which
    // starts the requests.
    void bindData(const QVariantMap &data) override;

    QString aid() const { return m_aid; }
    bool isFromWebView() const { return m_isFromWebView; }
    QVariantMap newsData() const { return m_newsData; }
    QString titleText() const { return m_titleText; }
    QString domain() const { return m_domain; }
    QVariantList picData() const { return m_picData; }
    QVariantList relevantData() const { return m_relevantData; }
    qsizetype currentIndex() const { return m_currentIndex; }
    PictureViewController *currentPictureViewController() const { return m_currentPictureViewController; }
    PicBottomView *bottomView() const { return m_bottomView; }
    Button *replyNumberButton() const { return m_replyNumberButton; }

    // The address the set is asked for.
    QString picDataUrl() const;

    // The set's answer: an array whose element 0 is an object; anything else shows "数据错误".
    void bindAnswer(const QJsonValue &answer);
    // The comment count's answer.
    void bindReplyNumber(const QJsonValue &count);

    bool isCollected() const { return m_isCollected; }

    void tapHandler();
    void onReplyNumberButtonButtonPressed();
    void onShareButtonPressed();
    void onCollectButtonPressed();
    void onDownloadButtonPressed();
    // The close button's action when the push presenter shows the pager: dismisses its navigation.
    void dismissViewController();

    ViewController *viewControllerBeforeViewController(PageViewController *pageViewController,
                                                       ViewController *viewController) override;
    ViewController *viewControllerAfterViewController(PageViewController *pageViewController,
                                                      ViewController *viewController) override;
    void pictureWillAppearInPicViewController(PictureViewController *page) override;
    void relevantPictureViewControllerWillShow(bool show) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void placeBottomView();
    void requsePicData();
    void requsetReplyNumber();
    void bindPicData();
    void setBottomViewContent();
    void makeReplyNumberButton();
    void recolourReplyNumberButton(const QColor &colour);
    void pop();
    void showCollected();

    QVariantMap m_newsData;
    QString m_aid;
    QString m_titleText;
    bool m_isFromWebView = false;
    QString m_domain;
    QJsonValue m_replyNumber;
    QPointer<Button> m_replyNumberButton;
    QPointer<BarButtonItem> m_replyNumberItem;
    QVariantList m_picData;
    QVariantList m_relevantData;
    QString m_picTitle;
    PicBottomView *m_bottomView = nullptr;
    bool m_isCollected = false;
    qsizetype m_currentIndex = 0;
    QPointer<PictureViewController> m_currentPictureViewController;
    TapGestureRecognizer *m_hideBottomViewTap = nullptr;
};
