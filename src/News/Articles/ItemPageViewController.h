#pragma once

#include "Articles/CommentSlider.h"
#include "Articles/ItemPage.h"
#include "Articles/NewsCommentViewController.h"
#include "UI/Button.h"
#include "UI/ViewController.h"
#include "UI/WebView.h"
#include "UI/WebViewDelegate.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class ImageView;

// What the pages showing one item in a web view (the article page, the video page) have in common: the
// item answer, the comment count as a button in the navigation bar, a bottom bar with the comment input
// and the share button, the item's comment screen embedded to the right of the page with the swipe that
// pulls it in, the favourite toggle, the share sheet and the link rule of the web view.
//
// The item answer (GET "?aid=<id>" of the API service, an array whose element 0 is the item) gives the
// title, the share texts and the favourite record; until a valid answer arrived the comment input, the
// favourite toggle and the share sheet do nothing, and without a title there are no embedded comments
// and the count button does nothing. Answers for an id the page no longer stands for are dropped.
class ItemPageViewController : public ViewController, private WebViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kBottomBarHeight = 44;
    static constexpr int kCountRestyleMs = ItemPage::kCountRestyleMs;
    static constexpr int kSettleMs = CommentSlider::kSettleMs;
    static constexpr qreal kPushDistance = CommentSlider::kPushDistance; // further left brings the comments
    static constexpr double kHudSeconds = 1.0;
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

    ~ItemPageViewController() override;

    QString aid() const { return m_aid; }
    QVariantMap newsData() const { return m_newsData; }
    bool hasNewsData() const { return m_hasNewsData; }
    QString titleText() const { return m_titleText; }
    QJsonValue replyNumber() const { return m_replyNumber; }
    Button *replyNumberButton() const { return m_replyNumberButton; }
    WebView *newsWebView() const { return m_newsWebView; }
    QWidget *bottomBar() const { return m_bottomBar; }
    ImageView *bottomBarBackground() const { return m_bottomBarBackground; }
    Button *commentButton() const { return m_commentButton; }
    Button *shareButton() const { return m_shareButton; }
    bool isCollected() const { return m_isCollected; }
    NewsCommentViewController *newsCommentViewController() const { return m_newsCommentViewController; }
    // Whether the comments are sliding into place after a swipe (the push follows).
    bool isSettling() const { return m_slider && m_slider->isSettling(); }

    void requsetReplyNumber();
    // Asks for the item; a valid answer for the id the page still stands for is bound.
    void requseDataWithAid(const QString &aid);
    // Takes the item of a valid answer (else "数据错误" and the page keeps what it had).
    virtual void bindResponseObject(const QJsonValue &answer);

    // The swipe to the comments; location in the coordinates of the page's navigation container (a
    // frame that does not move with the page).
    using PanState = CommentSlider::PanState;
    void handlePanGesture(PanState state, const QPointF &location);

    void onInputCommentButtonPressed();
    void onReplyNumberButtonButtonPressed();
    void onCollectButtonPressed();
    void onShareButtonPressed();
    void pop();

protected:
    // What a later answer with a title does to the embedded comment screen: the article page keeps
    // the first one, the video page (which may stand for another video now) replaces it.
    enum class LaterComments { Keep, Replace };
    ItemPageViewController(const QString &pageName, LaterComments laterComments, QObject *parent);

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The page's web view (it asks this page about its links), in `parent`.
    WebView *makeNewsWebView(QWidget *parent);
    // The bottom bar with the comment input and the share button, on the page's view.
    void setupBottomBar();
    // Places the bottom bar at `top` across the page and keeps the embedded comments page-sized.
    void layoutBottomBar(int top);
    // The item of a valid answer, kept as the page's item (and the comments embedded); false after
    // showing "数据错误" for any other answer.
    bool takeItem(const QJsonValue &answer, QJsonObject *item);
    // Where the embedded comment view lies when made: just right of this width.
    virtual qreal screenWidth();
    // Runs when the item request ended (answer or failure) for the id the page stands for.
    virtual void itemRequestEnded() {}

    QString m_aid;
    QVariantMap m_newsData;
    bool m_hasNewsData = false;
    QString m_titleText;
    bool m_isCollected = false;

private:
    bool shouldStartLoad(WebView *webView, const QUrl &url, NavigationType type, bool isMainFrame) override;
    void setupNewsCommentViewController();
    void showReplyNumber(const QJsonValue &count);
    void pushCommentScreen(bool animated);

    QString m_pageName;
    LaterComments m_laterComments;
    QJsonValue m_replyNumber = QJsonValue(QJsonValue::Undefined);
    QPointer<Button> m_replyNumberButton;
    QPointer<WebView> m_newsWebView;
    QPointer<QWidget> m_bottomBar;
    ImageView *m_bottomBarBackground = nullptr; // "toolbar_background", a child of m_bottomBar
    QPointer<Button> m_commentButton;
    QPointer<Button> m_shareButton;
    QPointer<NewsCommentViewController> m_newsCommentViewController;
    CommentSlider *m_slider = nullptr;
};
