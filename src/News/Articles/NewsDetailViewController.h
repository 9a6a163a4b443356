#pragma once

#include "Articles/CommentSlider.h"
#include "Articles/ItemPage.h"
#include "Articles/NewsCommentViewController.h"
#include "UI/Button.h"
#include "UI/InteractivePopGestureDelegate.h"
#include "UI/ViewController.h"
#include "UI/WebView.h"
#include "UI/WebViewDelegate.h"

#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QVariantMap>

// One news article (storyboard "Main", identifier "NewsDetailViewController"): the article's HTML page
// in a web view, the comment count as a button in the navigation bar, a bottom bar with the comment
// input and the share button, and the item's comment screen, which the reader pulls in from the right
// edge with a leftward swipe (on the page or on the article itself).
//
// Bound with "aid" and "type". The item answer (GET "?aid=<id>" of the API service, an array whose
// element 0 is the item) gives the title, the share texts and the favourite record; until a valid
// answer arrived the comment input, the favourite toggle and the share sheet do nothing, and without a
// title there are no embedded comments and the count button does nothing.
class NewsDetailViewController : public ViewController,
                                 private WebViewDelegate,
                                 public InteractivePopGestureDelegate
{
    Q_OBJECT
public:
    static constexpr int kBottomBarHeight = 44;
    static constexpr int kCountRestyleMs = ItemPage::kCountRestyleMs;
    static constexpr int kSettleMs = CommentSlider::kSettleMs;
    static constexpr qreal kPushDistance = CommentSlider::kPushDistance; // further left brings the comments
    static constexpr double kHudSeconds = 1.0;
    static inline const QString kPageName = QStringLiteral("新闻详情页");
    static inline const QString kDataError = QStringLiteral("数据错误");
    static inline const QString kLoadFailed = QStringLiteral("加载失败, 请重试");

    // What the page does with a navigation of its web view.
    struct LinkDecision
    {
        enum Action {
            Load,                 // the web view loads it
            Decline,              // nothing happens
            OpenWebPage,          // the in-app web page screen shows `value`
            PushPicturePager,     // the picture-set pager opens the set with the id `value`
            PresentPictureViewer, // the picture viewer shows the one picture at `value`
        };
        Action action = Decline;
        QString value;
        bool operator==(const LinkDecision &other) const = default;
    };
    // The rule for links in article-like pages: a clicked http(s) link of the main frame opens the
    // in-app web page; "show-img://...?aid=<id>" opens the picture set, "show-img://<host/path>" the
    // picture at "http://<host/path>" (main frame only); other http(s), data and about addresses load;
    // every other scheme is declined.
    static LinkDecision decideLink(const QUrl &url, WebViewDelegate::NavigationType type, bool isMainFrame);

    // What a page showing an item in a web view does with a navigation: the decision above; a screen
    // it opens (web page, picture-set pager, picture viewer) is opened from `screen` after the engine's
    // call has returned. True when the web view loads the address itself.
    static bool handleLink(ViewController *screen, const QUrl &url, WebViewDelegate::NavigationType type,
                           bool isMainFrame);
    // The item share sheet of the item screens, from `screen`: the six platforms, with the title, the
    // item's "murl" as link and its "description" as text (SMS and mail: the text followed by the link).
    static void presentItemShareSheet(ViewController *screen, const QString &title,
                                      const QVariantMap &newsData);

    // The keys of the item answer's element 0 that the page keeps (the favourite record's fields).
    static const QStringList &newsDataKeys();
    // Whether the answer is a non-empty array whose element 0 is an object; that object goes to item.
    static bool itemOfAnswer(const QJsonValue &answer, QJsonObject *item);
    // The favourite fields of an item: the keys above that are present and not null, as they come.
    static QVariantMap makeNewsData(const QJsonObject &item);

    // A 40 x 40 transparent picture with a cross in the colour (two 2-point round-capped strokes).
    static QPixmap closeImageWithBackgroundColor(const QColor &color, qreal devicePixelRatio = 1.0);

    explicit NewsDetailViewController(QObject *parent = nullptr);
    ~NewsDetailViewController() override;

    void bindData(const QVariantMap &data) override;

    QVariantMap newsData() const { return m_newsData; }
    bool hasNewsData() const { return m_hasNewsData; }
    QString urlString() const { return m_urlString; }
    QString aid() const { return m_aid; }
    QString type() const { return m_type; }
    QString titleText() const { return m_titleText; }
    QJsonValue replyNumber() const { return m_replyNumber; }
    Button *replyNumberButton() const { return m_replyNumberButton; }
    WebView *newsWebView() const { return m_newsWebView; }
    QWidget *bottomBar() const { return m_bottomBar; }
    Button *commentButton() const { return m_commentButton; }
    Button *shareButton() const { return m_shareButton; }
    bool isCollected() const { return m_isCollected; }
    NewsCommentViewController *newsCommentViewController() const { return m_newsCommentViewController; }
    // Whether the comments are sliding into place after a swipe (the push follows).
    bool isSettling() const { return m_slider && m_slider->isSettling(); }

    void dismissViewController();
    void pop();
    void requsetReplyNumber();
    void requseDataWithAid(const QString &aid);
    void bindResponseObject(const QJsonValue &answer);

    // The swipe to the comments; location in the coordinates of the page's navigation container (a
    // frame that does not move with the page).
    using PanState = CommentSlider::PanState;
    void handlePanGesture(PanState state, const QPointF &location);

    void onInputCommentButtonPressed();
    void onReplyNumberButtonButtonPressed();
    void onCollectButtonPressed();
    void onShareButtonPressed();

    bool isRootViewController() const;

    // While the page is on screen it is the delegate of its navigation controller's interactive pop:
    // the first screen of its navigation controller (a page opened by the push presenter) has nothing
    // to go back to, so the drag does not begin there; the pop runs together with other recognisers,
    // and a screen-edge recogniser waits for it to fail.
    bool gestureRecognizerShouldBegin() override;
    bool shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureKind other) override;
    bool shouldBeRequiredToFailByGestureRecognizer(GestureKind other) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    bool shouldStartLoad(WebView *webView, const QUrl &url, NavigationType type, bool isMainFrame) override;
    void setupNormalNewsView();
    void setupBottomBar();
    void setupNewsCommentViewController();
    void showReplyNumber(const QJsonValue &count);
    void pushCommentScreen(bool animated);
    void resetPositions();
    qreal screenWidth();

    QVariantMap m_newsData;
    bool m_hasNewsData = false;
    QString m_urlString;
    QString m_aid;
    QString m_type;
    QString m_titleText;
    QJsonValue m_replyNumber = QJsonValue(QJsonValue::Undefined);
    QPointer<Button> m_replyNumberButton;
    QPointer<WebView> m_newsWebView;
    QPointer<QWidget> m_bottomBar;
    QPointer<Button> m_commentButton;
    QPointer<Button> m_shareButton;
    bool m_isCollected = false;
    QPointer<NewsCommentViewController> m_newsCommentViewController;
    CommentSlider *m_slider = nullptr;
};
