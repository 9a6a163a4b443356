#pragma once

#include "Articles/CommentSlider.h"
#include "Articles/ItemPage.h"
#include "Articles/NewsCommentViewController.h"
#include "Common/CosSegmentedControl.h"

#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/TableView.h"
#include "UI/TableViewDataSource.h"
#include "UI/TableViewDelegate.h"
#include "UI/ViewController.h"
#include "UI/WebView.h"
#include "UI/WebViewDelegate.h"

#include <QJsonValue>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

// One video item ("Main" / "VideoViewController"): the player page of the series' first episode in a
// web view at the top, the video's title under it, and a list of the further episodes or of recommended
// items (a two-title strip switches between them when the item has both). A bar at the bottom holds
// the comment input and the share button, the navigation bar the comment count; a leftward swipe
// brings the comment screen. A tapped episode plays in the same web view; a tapped recommendation opens
// through the item routing, and another video reloads this page in place.
//
// Bound with "aid". Links in the player page are handled as in the article page.
class VideoViewController : public ViewController,
                            public TableViewDataSource,
                            public TableViewDelegate,
                            public CosSegmentedControlDelegate,
                            private WebViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kBottomBarHeight = 44;
    static constexpr int kListHeaderHeight = 40;
    static constexpr int kTitleHeight = 32;
    static constexpr int kCountRestyleMs = ItemPage::kCountRestyleMs;
    static constexpr double kHudSeconds = 1.0;
    static inline const QString kPageName = QStringLiteral("视频详情页");
    static inline const QString kDataError = QStringLiteral("数据错误");
    static inline const QString kLoadFailed = QStringLiteral("加载失败, 请重试");

    explicit VideoViewController(QObject *parent = nullptr);
    ~VideoViewController() override;

    void bindData(const QVariantMap &data) override;

    // The height of the table's header (player and title) at a screen width: W x 9/16 + 32.
    static qreal headerHeight(qreal screenWidth);
    // A row's height at a screen width: 80 at 320, 90 at 375, 95 at any other width.
    static qreal rowHeight(int screenWidth);

    QString aid() const { return m_aid; }
    QVariantMap newsData() const { return m_newsData; }
    bool hasNewsData() const { return m_hasNewsData; }
    QString titleText() const { return m_titleText; }
    QJsonValue replyNumber() const { return m_replyNumber; }
    Button *replyNumberButton() const { return m_replyNumberButton; }
    WebView *newsWebView() const { return m_newsWebView; }
    QWidget *bottomBar() const { return m_bottomBar; }
    Button *commentButton() const { return m_commentButton; }
    Button *shareButton() const { return m_shareButton; }
    Label *videoTitleLabel() const { return m_videoTitleLabel; }
    bool isCollected() const { return m_isCollected; }
    TableView *tableView() const { return m_tableView; }
    QVariantMap videoData() const { return m_videoData; }
    QVariantList videoRelevantData() const { return m_videoRelevantData; }
    QVariantList videoSeriesData() const { return m_videoSeriesData; }
    NewsCommentViewController *newsCommentViewController() const { return m_newsCommentViewController; }
    CosSegmentedControl *seg() const { return m_seg; }
    // The strip's selection (kept while the header that shows it is rebuilt).
    int segSelectedIndex() const { return m_segSelectedIndex; }
    // The address the player was last asked to load.
    QUrl playerUrl() const { return m_playerUrl; }
    // Whether the rows are the episodes (else the recommendations).
    bool showsEpisodes() const;
    // The text of the list header's label ("" with the strip or without a header).
    QString headerLabelText() const;
    bool isSettling() const { return m_slider && m_slider->isSettling(); }

    void requseDataWithAid(const QString &aid);
    void bindResponseObject(const QJsonValue &answer);
    void requsetReplyNumber();
    void openNewsWithData(const QVariantMap &item);

    using PanState = CommentSlider::PanState;
    void handlePanGesture(PanState state, const QPointF &location);

    void onInputCommentButtonPressed();
    void onReplyNumberButtonButtonPressed();
    void onShareButtonPressed();
    void onCollectButtonPressed();
    void pop();

    // The strip's tab tap: the list shows the other rows.
    void onSelectedIndex(int index, CosSegmentedControl *segmentedControl) override;

    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForHeaderInSection(TableView *tableView, int section) override;
    QWidget *viewForHeaderInSection(TableView *tableView, int section) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    bool shouldStartLoad(WebView *webView, const QUrl &url, NavigationType type, bool isMainFrame) override;
    void setupVideoNewsView();
    void setupBottomBar();
    void setupNewsCommentViewController();
    void showReplyNumber(const QJsonValue &count);
    void pushCommentScreen(bool animated);
    void play(const QVariant &address);
    qreal screenWidth() const;

    QVariantMap m_newsData;
    bool m_hasNewsData = false;
    QString m_aid;
    QString m_titleText;
    QJsonValue m_replyNumber = QJsonValue(QJsonValue::Undefined);
    QPointer<Button> m_replyNumberButton;
    QPointer<WebView> m_newsWebView;
    QPointer<QWidget> m_bottomBar;
    QPointer<Button> m_commentButton;
    QPointer<Button> m_shareButton;
    QPointer<Label> m_videoTitleLabel;
    QPointer<QWidget> m_header;
    bool m_isCollected = false;
    QPointer<TableView> m_tableView;
    QVariantMap m_videoData;
    QVariantList m_videoRelevantData;
    QVariantList m_videoSeriesData;
    QPointer<NewsCommentViewController> m_newsCommentViewController;
    CommentSlider *m_slider = nullptr;
    QPointer<CosSegmentedControl> m_seg;
    bool m_segMade = false;
    int m_segSelectedIndex = 0;
    QUrl m_playerUrl;
};
