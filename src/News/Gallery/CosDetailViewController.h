#pragma once

#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/TableView.h"
#include "UI/TableViewDataSource.h"
#include "UI/TableViewDelegate.h"
#include "UI/ViewController.h"

#include <QJsonValue>
#include <QPixmap>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

// One cosplay album (storyboard "cos", identifier "CosDetailViewController"): its pictures one under
// another at the screen's width, an information card (long title, CN, photographer, make-up; none for
// "cos1" albums), and a bottom bar with back, comments (with the count), like (with the count),
// favourite, share and save-pictures controls. A tap on the pictures hides or shows the bars and the
// card.
//
// Bound with "aid" and "typechild". The item answer (GET "?aid=<id>") gives the pictures and the
// album's title; the likes are kept by that title (AlbumLikesClient). Until the answer came, like,
// favourite and share do nothing; until the likes are known, a like does nothing; a screen likes once.
class CosDetailViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kBottomBarHeight = 83;
    static constexpr int kBandTop = 34;      // where the bar's band starts below its disc
    static constexpr qreal kDiscRadius = 33; // the like button's disc
    static constexpr qreal kNotchRadius = 36;
    static constexpr double kHudSeconds = 1.0;
    static constexpr int kLikeAnimationMs = 500;
    static inline const QString kPageName = QStringLiteral("COS详情页");
    static inline const QString kDataError = QStringLiteral("数据错误");
    static inline const QString kLoadFailed = QStringLiteral("加载失败, 请重试");
    static inline const QString kLikeRefused = QStringLiteral("点赞失败");
    static inline const QString kLikeFailed = QStringLiteral("点赞失败,请重试");

    explicit CosDetailViewController(QObject *parent = nullptr);
    ~CosDetailViewController() override;

    void bindData(const QVariantMap &data) override;

    // The height of a picture's row at a screen width: height x width / picture width + 1. A picture
    // whose size lacks a positive width or height gets a square row of the screen's width.
    static qreal rowHeightForPicture(const QVariantMap &picture, qreal screenWidth);
    // The spacing between the bar's back and comment buttons and between its favourite and share
    // buttons for a screen width: 32 at 320, 43 at 375, 55 at 414, else 32.
    static qreal buttonSpacing(int screenWidth);
    // The comment badge: its text ("%ld" of a count of at least 1, else "") and its width for that text
    // in the badge font (text width + 8, at least 14, or 0 for "").
    static QString replyCountText(qint64 count);
    static qreal replyCountWidth(const QString &text);
    // The bottom bar's background: W x 83 at the scale, white at 95 % on a clear ground, a band from
    // y 34 with a half-circle notch of radius 36 at the middle and a disc of radius 33 at (W/2, 34).
    static QPixmap creatBackgroundImage(int width, qreal devicePixelRatio = 1.0);
    // An image of one colour and the size at the scale.
    static QPixmap purityColorImageWithSize(const QSize &size, const QColor &color,
                                            qreal devicePixelRatio = 1.0);

    QString aid() const { return m_aid; }
    QString typechild() const { return m_typechild; }
    bool hasNewsData() const { return m_hasNewsData; }
    QVariantMap newsData() const { return m_newsData; }
    QString domain() const { return m_domain; }
    QString titleText() const { return m_titleText; }
    QVariantList picData() const { return m_picData; }
    bool isCollected() const { return m_isCollected; }
    qint64 likeCount() const { return m_likeCount; }
    qint64 replyCount() const { return m_replyCount; }
    bool hasLiked() const { return m_hasLiked; }

    TableView *tableView() const { return m_tableView; }
    QWidget *infoView() const { return m_infoView; }
    Label *cosTitleLabel() const { return m_cosTitleLabel; }
    Label *cnLabel() const { return m_cnLabel; }
    Label *syLabel() const { return m_syLabel; }
    Label *hzLabel() const { return m_hzLabel; }
    Label *likeCountLabel() const { return m_likeCountLabel; }
    Label *replyCountLabel() const { return m_replyCountLabel; }
    QWidget *cosDetailBottomView() const { return m_cosDetailBottomView; }
    Button *collectButton() const { return m_collectButton; }
    Button *shareButton() const { return m_shareButton; }
    Button *likeButton() const { return m_likeButton; }
    Button *commentButton() const { return m_commentButton; }
    Button *backButton() const { return m_backButton; }
    Button *saveImagesButton() const { return m_saveImagesButton; }

    void pullToRefresh();
    void bindResponseObject(const QJsonValue &answer);
    void requsetReplyCount();
    void bindReplyCountData(const QJsonValue &answer);
    void requestLikeCount();

    void comments();
    void like();
    void save();
    void share();
    void saveImages();
    void pop();
    void tapHandler();
    void setBottomHidden(bool hidden);
    void showLikeAnimation();

    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    // A tap on a picture: tapHandler().
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void makeInfoView();
    void makeBottomBar();
    Button *makeBarButton(const QString &icon, const QString &name,
                          void (CosDetailViewController::*action)());
    void layoutBottomBar();
    void showCollectState();

    QString m_aid;
    QString m_typechild;
    QVariantMap m_newsData;
    bool m_hasNewsData = false;
    QString m_domain;
    QString m_titleText;
    QVariantList m_picData;
    bool m_isCollected = false;
    qint64 m_likeCount = -1;
    qint64 m_replyCount = 0;
    bool m_hasLiked = false;
    bool m_liking = false;
    bool m_barWasTranslucent = true;

    QPointer<TableView> m_tableView;
    QPointer<QWidget> m_infoView;
    QPointer<Label> m_cosTitleLabel;
    QPointer<Label> m_cnLabel;
    QPointer<Label> m_syLabel;
    QPointer<Label> m_hzLabel;
    QPointer<Label> m_likeCountLabel;
    QPointer<Label> m_replyCountLabel;
    QPointer<QWidget> m_cosDetailBottomView;
    QPointer<QWidget> m_cosBottomBgImageV;
    QPointer<Button> m_collectButton;
    QPointer<Button> m_shareButton;
    QPointer<Button> m_likeButton;
    QPointer<Button> m_commentButton;
    QPointer<Button> m_backButton;
    QPointer<Button> m_saveImagesButton;
    qreal m_replyCountLabelWidth = 0;
};
