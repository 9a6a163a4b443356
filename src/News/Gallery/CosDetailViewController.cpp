/*
 * Shows one picture album as a table of full-width picture rows under a clear navigation bar, with
 * an info card at the top for kinds other than "cos1" and a drawn bottom bar whose centre disc
 * holds the like button. viewDidLoad builds the views from the "aid" and "typechild" bound
 * earlier, then requests the album and the comment count. The album answer fills the pictures, the
 * favourite record and the card, and starts the like-count read keyed by title. Like, favourite
 * and share wait for that answer. A row tap fades the bar and card and hides the navigation bar.
 */
#include "CosDetailViewController.h"

#include "Gallery/AlbumLikesClient.h"
#include "Gallery/CosDetailImageCell.h"

#include "Articles/CommentClient.h"
#include "Articles/ItemPage.h"
#include "Articles/ItemPageViewController.h"
#include "Articles/NewsCommentViewController.h"
#include "Common/APIClient.h"
#include "Common/QXCommon.h"
#include "Common/UIViewController+AAAHUD.h"
#include "Common/UIViewController+Additional.h"

#include "Foundation/DebugLog.h"
#include "Foundation/Json.h"
#include "Services/Analytics.h"
#include "Services/Services.h"
#include "UI/Animation.h"
#include "UI/BarButtonItem.h"
#include "UI/Font.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/Window.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const QColor kBrand(40, 32, 73);
const QColor kBadge(255, 127, 2);
// 0.95 of 255 is 242.25, so with the added 0.5 the truncated alpha is 242.
const QColor kBarWhite(255, 255, 255, int(0.95 * 255 + 0.5));
constexpr int kButtonSide = 31; // the bar's 24-pt icons drawn 1.3 times as large
constexpr int kLikeSide = 36;
constexpr int kSaveImagesMargin = 6; // least room beside the save-pictures button
constexpr int kBadgeFontSize = 10;
constexpr int kBadgeHeight = 14;
constexpr qreal kLikeBaseScale = 1.3;
constexpr qreal kLikePeakScale = 2.6;
constexpr int kBarHideShowMs = 200; // the navigation bar's own show and hide

[[maybe_unused]] const bool registeredCosDetailViewController = [] {
    Storyboard::registerScreen(QStringLiteral("cos"), QStringLiteral("CosDetailViewController"),
                               [] { return new CosDetailViewController; });
    return true;
}();

QString textOf(const QJsonValue &value)
{
    return Json::string(value);
}

// A positive size of a picture entry's "info" (numbers or numeric text), or 0.
qreal dimension(const QVariantMap &info, const QString &key)
{
    // Text that is not a number, a non-finite value, zero or a negative size all give 0.
    const qreal value = Json::number(QJsonValue::fromVariant(info.value(key)));
    return std::isfinite(value) && value > 0 ? value : 0;
}

} // namespace

CosDetailViewController::CosDetailViewController(QObject *parent) : ViewController(parent) {}

CosDetailViewController::~CosDetailViewController()
{
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

void CosDetailViewController::bindData(const QVariantMap &data)
{
    // The trimmed aid keys the album request, the comment count, the favourite record and the
    // comment screen.
    m_aid = Json::string(QJsonValue::fromVariant(data.value(QStringLiteral("aid")))).trimmed();
    m_typechild = Json::string(QJsonValue::fromVariant(data.value(QStringLiteral("typechild"))));
}

qreal CosDetailViewController::rowHeightForPicture(const QVariantMap &picture, qreal screenWidth)
{
    const QVariantMap info = picture.value(QStringLiteral("info")).toMap();
    const qreal width = dimension(info, QStringLiteral("width"));
    const qreal height = dimension(info, QStringLiteral("height"));
    // A picture with no usable size gets a square row as wide as the screen.
    if (width <= 0 || height <= 0)
        return screenWidth;
    // The row keeps the picture's ratio at the screen width, plus one: 640×960 on a 320 screen
    // gives 960×0.5+1 = 481.
    return height * (screenWidth / width) + 1;
}

qreal CosDetailViewController::buttonSpacing(int screenWidth)
{
    // The spacing between buttons depends on the exact screen width: 375 gives 43, 414 gives 55,
    // and any other width 32.
    switch (screenWidth) {
    case 375:
        return 43;
    case 414:
        return 55;
    default:
        return 32;
    }
}

QString CosDetailViewController::replyCountText(qint64 count)
{
    // Zero or negative counts give empty text, which replyCountWidth turns into width 0 so the
    // badge is hidden.
    return count >= 1 ? QString::number(count) : QString();
}

qreal CosDetailViewController::replyCountWidth(const QString &text)
{
    if (text.isEmpty())
        return 0;
    const QFontMetricsF metrics(Font::system(kBadgeFontSize));
    const qreal measured = metrics.boundingRect(QRectF(0, 0, 1000, 1000), Qt::AlignLeft, text).width();
    // The badge is at least 14 wide, a circle at its 14-pt height; otherwise it is the text width
    // rounded up plus 4 on each side: text 17.3 wide gives 26.
    return std::max<qreal>(14, std::ceil(measured) + 8);
}

QPixmap CosDetailViewController::purityColorImageWithSize(const QSize &size, const QColor &color,
                                                          qreal devicePixelRatio)
{
    // The pixmap is allocated in device pixels: 100×64 at ratio 2 is 200×128 pixels, drawn as
    // 100×64.
    QPixmap image(size * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(color);
    return image;
}

QPixmap CosDetailViewController::creatBackgroundImage(int width, qreal devicePixelRatio)
{
    QPixmap image(QSize(width, kBottomBarHeight) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBarWhite);
    const QPointF centre(width / 2.0, kBandTop);
    QPainterPath band;
    // The band runs from kBandTop to the bottom; a circle of kNotchRadius is cut from its top edge
    // at the centre, then a disc of kDiscRadius is drawn on the same centre.
    band.addRect(QRectF(0, kBandTop, width, kBottomBarHeight - kBandTop));
    QPainterPath notch;
    notch.addEllipse(centre, kNotchRadius, kNotchRadius);
    painter.drawPath(band.subtracted(notch));
    painter.drawEllipse(centre, kDiscRadius, kDiscRadius);
    return image;
}

// --- View ------------------------------------------------------------------------------------------

void CosDetailViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // A screen pushed on top of this one gets a back item with no title.
    navigationItem()->setBackBarButtonItem(new BarButtonItem(QString(), BarButtonItem::Plain, {}));
    auto *back = new Button(Button::Custom);
    back->resize(30, 30);
    back->setImage(QIcon(QStringLiteral(":/comments/item_back.svg")));
    back->setTintColor(kBrand);
    back->setObjectName(QStringLiteral("item_back"));
    const QPointer<CosDetailViewController> self = this;
    // The guarded pointer keeps a tap arriving after the screen is gone from doing anything.
    back->setHandler([self] {
        if (self)
            self->pop();
    });
    navigationItem()->setLeftBarButtonItem(new BarButtonItem(back, this));

    QWidget *root = view();
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, kBarWhite);
    root->setPalette(palette);
    root->setAutoFillBackground(true);

    m_tableView = new TableView(TableView::Style::Plain, root);
    m_tableView->setTableFooterView(new QWidget);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->show();

    // "cos1" albums get no info card; every other kind gets one, filled once the album answers.
    if (m_typechild != QLatin1String("cos1"))
        makeInfoView();
    makeBottomBar();
    // Laid out at once so the table, card and bar have frames before the requests below start.
    viewDidLayoutSubviews();
    pullToRefresh();
    // The like count is not requested here: it is keyed by the album title and so waits for the
    // album answer.
    requsetReplyCount();
}

void CosDetailViewController::makeInfoView()
{
    m_infoView = new QWidget(view());
    m_infoView->setObjectName(QStringLiteral("infoView"));
    m_infoView->setAttribute(Qt::WA_StyledBackground, true);
    m_infoView->setStyleSheet(
        QStringLiteral("#infoView { background: rgba(255,255,255,242); border-radius: 3px; }"));
    m_cosTitleLabel = new Label(m_infoView);
    m_cosTitleLabel->setFontSize(15, QFont::Bold);
    m_cosTitleLabel->setTextColor(kBrand);
    // The three info lines are built the same way through pointers to their members.
    for (QPointer<Label> *line : {&m_cnLabel, &m_syLabel, &m_hzLabel}) {
        *line = new Label(m_infoView);
        (*line)->setFontSize(12);
        (*line)->setTextColor(QColor(102, 102, 102));
    }
    m_infoView->show();
}

Button *CosDetailViewController::makeBarButton(const QString &icon, const QString &name,
                                               void (CosDetailViewController::*action)())
{
    auto *button = new Button(Button::Custom, m_cosDetailBottomView);
    button->setImage(QIcon(icon));
    button->setTintColor(kBrand);
    button->setObjectName(name);
    const QPointer<CosDetailViewController> self = this;
    // The member function runs through a guarded pointer, so a tap after the screen is gone does
    // nothing.
    button->setHandler([self, action] {
        if (self)
            (self.data()->*action)();
    });
    return button;
}

void CosDetailViewController::makeBottomBar()
{
    m_cosDetailBottomView = new QWidget(view());
    auto *background = new QLabel(m_cosDetailBottomView);
    m_cosBottomBgImageV = background;
    const qreal scale = view()->devicePixelRatioF();
    // The background is drawn for the screen's width, not the view's, at the view's pixel ratio.
    background->setPixmap(creatBackgroundImage(Window::screenSize().width(), scale));
    m_backButton = makeBarButton(QStringLiteral(":/comments/item_back.svg"), QStringLiteral("back"),
                                 &CosDetailViewController::pop);
    m_commentButton = makeBarButton(QStringLiteral(":/cos/cos_comment.svg"), QStringLiteral("comment"),
                                    &CosDetailViewController::comments);
    m_likeButton = makeBarButton(QStringLiteral(":/cos/cos_like.svg"), QStringLiteral("like"),
                                 &CosDetailViewController::like);
    m_collectButton = makeBarButton(QStringLiteral(":/cos/item_collected.svg"), QStringLiteral("collect"),
                                    &CosDetailViewController::save);
    m_shareButton = makeBarButton(QStringLiteral(":/article/button_share.svg"), QStringLiteral("share"),
                                  &CosDetailViewController::share);
    m_saveImagesButton = makeBarButton(QStringLiteral(":/cos/cos_save.svg"), QStringLiteral("saveImages"),
                                       &CosDetailViewController::saveImages);

    m_likeCountLabel = new Label(m_cosDetailBottomView);
    m_likeCountLabel->setFontSize(11);
    m_likeCountLabel->setTextColor(kBrand);
    m_likeCountLabel->setAlignment(Qt::AlignCenter);

    m_replyCountLabel = new Label(m_cosDetailBottomView);
    m_replyCountLabel->setObjectName(QStringLiteral("replyCountLabel"));
    m_replyCountLabel->setFontSize(kBadgeFontSize);
    m_replyCountLabel->setTextColor(Qt::white);
    m_replyCountLabel->setAlignment(Qt::AlignCenter);
    m_replyCountLabel->setCornerRadius(kBadgeHeight / 2.0); // rounded by 7, clipped
    m_replyCountLabel->setBackgroundColor(kBadge);
    m_cosDetailBottomView->show();
}

void CosDetailViewController::viewDidLayoutSubviews()
{
    const QSize size = view()->size();
    if (m_tableView)
        m_tableView->setGeometry(0, 0, size.width(), size.height());
    if (m_infoView) {
        // Below the navigation bar, which lies over the pictures while the album is shown.
        NavigationController *nav = navigationController();
        // The card drops below the bar only while the bar extends over the content.
        const int top = nav && nav->navigationBar()->extendsContentUnder() ? NavigationBar::kTotalHeight : 0;
        const int w = std::max(0, size.width() - 16);
        // The card is inset 8 on each side and 88 high: the title line is 22 high at y 6, and the
        // three 18-pt lines follow at 30, 48 and 66.
        m_infoView->setGeometry(8, top + 8, w, 88);
        m_cosTitleLabel->setGeometry(10, 6, std::max(0, w - 20), 22);
        int y = 30;
        for (Label *line : {m_cnLabel.data(), m_syLabel.data(), m_hzLabel.data()}) {
            line->setGeometry(10, y, std::max(0, w - 20), 18);
            y += 18;
        }
    }
    layoutBottomBar();
}

void CosDetailViewController::layoutBottomBar()
{
    if (!m_cosDetailBottomView)
        return;
    const int w = view()->width();
    m_cosDetailBottomView->setGeometry(0, view()->height() - kBottomBarHeight, w, kBottomBarHeight);
    m_cosBottomBgImageV->setGeometry(0, 0, w, kBottomBarHeight);
    const qreal spacing = buttonSpacing(Window::screenSize().width());
    // The side buttons are centred vertically on the white band below kBandTop.
    const int bandMiddle = kBandTop + (kBottomBarHeight - kBandTop) / 2;
    const int top = bandMiddle - kButtonSide / 2;
    m_backButton->setGeometry(12, top, kButtonSide, kButtonSide);
    m_commentButton->setGeometry(int(12 + kButtonSide + spacing), top, kButtonSide, kButtonSide);
    // Right of the disc: favourite and share with the width's spacing, the save-pictures button in
    // the room between the disc and the favourite. Where that room cannot take it with a margin (the
    // narrow widths), the three are spread evenly over the band right of the disc instead.
    const qreal roomLeft = w / 2.0 + kDiscRadius + 6;
    const qreal shareX = w - 12 - kButtonSide;
    qreal collectX = shareX - kButtonSide - spacing;
    qreal saveX = roomLeft + (collectX - roomLeft - kButtonSide) / 2;
    // On a 320 width, share sits at 277 and the favourite at 214, so the even spread applies once
    // roomLeft passes 171.
    if (collectX - roomLeft < kButtonSide + 2 * kSaveImagesMargin) {
        // The two equal gaps and three buttons fill from roomLeft to w − 12, which keeps share at
        // its usual place.
        const qreal gap = (w - 12 - roomLeft - 3 * kButtonSide) / 2;
        collectX = roomLeft;
        saveX = roomLeft + kButtonSide + gap;
    }
    m_shareButton->setGeometry(int(shareX), top, kButtonSide, kButtonSide);
    m_collectButton->setGeometry(qRound(collectX), top, kButtonSide, kButtonSide);
    m_saveImagesButton->setGeometry(qRound(saveX), top, kButtonSide, kButtonSide);
    // The like button is centred on the disc, its centre 4 pt above the band's top edge.
    m_likeButton->setGeometry(w / 2 - kLikeSide / 2, kBandTop - kLikeSide / 2 - 4, kLikeSide, kLikeSide);
    m_likeCountLabel->setGeometry(w / 2 - 30, kBandTop + 18, 60, 16);
    // The badge overlaps the comment button's top right corner: 8 in from its right edge, 4 above
    // its top.
    m_replyCountLabel->setGeometry(m_commentButton->x() + kButtonSide - 8, top - 4,
                                   int(m_replyCountLabelWidth), kBadgeHeight);
    // Hidden while its width is 0, that is, before a count arrives or when the count is below 1.
    m_replyCountLabel->setVisible(m_replyCountLabelWidth > 0);
}

void CosDetailViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    BarStyle::makeNavigationBarLight(this);
    if (NavigationController *nav = navigationController()) {
        // The pictures show through a clear bar.
        m_barWasTranslucent = nav->navigationBar()->isTranslucent();
        nav->navigationBar()->setTranslucent(true);
        nav->navigationBar()->setBackgroundImage(
            purityColorImageWithSize(QSize(100, NavigationBar::kTotalHeight), Qt::transparent).toImage());
    }
    // The favourite state is read again on each appearance, so a change made while another screen
    // was on top shows on return.
    m_isCollected = !QXCommon::getCollectDataForId(m_aid).isEmpty();
    showCollectState();
    if (Analytics *analytics = Services::analytics())
        analytics->beginLogPageView(kPageName);
}

void CosDetailViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    if (NavigationController *nav = navigationController()) {
        // The bar is shown again because a row tap may have hidden it.
        nav->setNavigationBarHidden(false, true);
        nav->navigationBar()->setTranslucent(m_barWasTranslucent);
        // An empty image removes the transparent background set in viewWillAppear.
        nav->navigationBar()->setBackgroundImage(QImage());
    }
    if (Analytics *analytics = Services::analytics())
        analytics->endLogPageView(kPageName);
}

void CosDetailViewController::showCollectState()
{
    if (m_collectButton)
        m_collectButton->setImage(QIcon(m_isCollected ? QStringLiteral(":/cos/item_collected_selected.svg")
                                                      : QStringLiteral(":/cos/item_collected.svg")));
}

// --- Answers ---------------------------------------------------------------------------------------

void CosDetailViewController::pullToRefresh()
{
    const QPointer<CosDetailViewController> self = this;
    // A failed album request shows a message and is not retried.
    APIClient::sharedClient()->GET(
        QStringLiteral("/app/"), {{QStringLiteral("aid"), m_aid}},
        [self](HTTPTask *, const QJsonValue &answer) {
            if (self)
                self->bindResponseObject(answer);
        },
        [self](HTTPTask *, const HTTPError &) {
            if (self)
                Feedback::showMessageHUD(self, kLoadFailed, kHudSeconds);
        });
}

void CosDetailViewController::bindResponseObject(const QJsonValue &answer)
{
    QJsonObject item;
    // An answer without an item shows the data-error message and changes nothing else.
    if (!ItemPageViewController::itemOfAnswer(answer, &item)) {
        Feedback::showMessageHUD(this, kDataError, kHudSeconds);
        return;
    }
    // The favourite record: the item fields and the album's kind.
    m_newsData = ItemPageViewController::makeNewsData(item);
    const QJsonValue typechild = item.value(QStringLiteral("typechild"));
    // The kind is copied only when present, so the record never carries a null "typechild".
    if (!typechild.isUndefined() && !typechild.isNull())
        m_newsData.insert(QStringLiteral("typechild"), typechild.toVariant());
    // This flag enables like, favourite and share.
    m_hasNewsData = true;
    requestLikeCount();

    m_titleText = textOf(item.value(QStringLiteral("title")));
    m_picData.clear();
    // Entries that are not objects are skipped, so the row count includes only picture objects.
    for (const QJsonValue &picture : item.value(QStringLiteral("content")).toArray())
        if (picture.isObject())
            m_picData.append(picture.toObject().toVariantMap());
    m_domain = textOf(item.value(QStringLiteral("domain")));
    if (m_typechild != QLatin1String("cos1") && m_infoView) {
        const QJsonObject info = item.value(QStringLiteral("infochild")).toObject();
        m_cosTitleLabel->setText(textOf(item.value(QStringLiteral("longtitle"))));
        m_cnLabel->setText(QStringLiteral("CN: %1").arg(textOf(info.value(QStringLiteral("cn")))));
        m_syLabel->setText(QStringLiteral("摄影: %1").arg(textOf(info.value(QStringLiteral("shoot")))));
        m_hzLabel->setText(QStringLiteral("化妆: %1").arg(textOf(info.value(QStringLiteral("facial")))));
    }
    m_tableView->reloadData();
}

void CosDetailViewController::requsetReplyCount()
{
    const QPointer<CosDetailViewController> self = this;
    CommentClient::fetchCount(this, m_aid, [self](const QJsonValue &count) {
        if (self)
            self->bindReplyCountData(QJsonObject{{QStringLiteral("count"), count}});
    });
}

void CosDetailViewController::bindReplyCountData(const QJsonValue &answer)
{
    const QJsonValue count = answer.toObject().value(QStringLiteral("count"));
    // An absent or null count leaves the badge as it was.
    if (count.isUndefined() || count.isNull())
        return;
    m_replyCount = Json::integer(count);
    const QString text = replyCountText(m_replyCount);
    m_replyCountLabel->setText(text);
    m_replyCountLabelWidth = replyCountWidth(text);
    // The bar is laid out again because the badge's width has changed.
    layoutBottomBar();
}

void CosDetailViewController::requestLikeCount()
{
    // −1 marks the count as unknown: like() refuses until the read answers with an object.
    m_likeCount = -1;
    const QPointer<CosDetailViewController> self = this;
    AlbumLikesClient::fetchLikes(
        this, Json::string(QJsonValue::fromVariant(m_newsData.value(QStringLiteral("title")))),
        [self](const QJsonValue &answer) {
            if (!self || !answer.isObject())
                return;
            self->m_likeCount = Json::integer(answer.toObject().value(QStringLiteral("count")));
            self->m_likeCountLabel->setText(QString::number(self->m_likeCount));
        });
}

// --- Table -----------------------------------------------------------------------------------------

int CosDetailViewController::numberOfRowsInSection(TableView *, int section)
{
    // The table has one section, with one row per picture.
    return section == 0 ? int(m_picData.size()) : 0;
}

TableViewCell *CosDetailViewController::cellForRowAtIndexPath(TableView *tableView,
                                                              const IndexPath &indexPath)
{
    auto *cell = qobject_cast<CosDetailImageCell *>(
        tableView->dequeueReusableCell(QStringLiteral("CosDetailImageCell")));
    if (!cell)
        cell = new CosDetailImageCell;
    // An out-of-range row gives an empty map, so the cell binds with no address.
    cell->bindData(m_picData.value(indexPath.row).toMap());
    return cell;
}

qreal CosDetailViewController::heightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    return rowHeightForPicture(m_picData.value(indexPath.row).toMap(), Window::screenSize().width());
}

void CosDetailViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // The row is deselected at once; a row tap only toggles the bars.
    tableView->deselectRowAtIndexPath(indexPath, false);
    tapHandler();
}

// --- Controls --------------------------------------------------------------------------------------

void CosDetailViewController::tapHandler()
{
    // The bars hide only when the bottom bar is fully opaque; any other opacity, mid-fade or
    // hidden, shows them, so a tap during a fade-out brings them back.
    setBottomHidden(m_cosDetailBottomView && Animation::opacityOf(m_cosDetailBottomView) == 1.0);
}

void CosDetailViewController::setBottomHidden(bool hidden)
{
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(hidden, true);
    QList<Animation::Target> targets;
    for (QWidget *part : {m_cosDetailBottomView.data(), m_infoView.data()})
        if (part)
            targets << Animation::opacity(part, hidden ? 0.0 : 1.0);
    // The navigation bar animates itself above; here the bottom bar and the card fade together.
    Animation::animate(kBarHideShowMs, 0, Animation::EaseInOut, targets, {}, this);
}

void CosDetailViewController::like()
{
    // A like needs the album loaded, the count known, no earlier like on this screen and no add in
    // flight.
    if (!m_hasNewsData || m_likeCount == -1 || m_hasLiked || m_liking)
        return;
    m_liking = true;
    const QPointer<CosDetailViewController> self = this;
    AlbumLikesClient::addLike(
        Json::string(QJsonValue::fromVariant(m_newsData.value(QStringLiteral("title")))),
        [self](HTTPTask *, const QJsonValue &answer) {
            if (!self)
                return;
            self->m_liking = false;
            // An accepted answer animates; an object answer that is not accepted shows the refusal
            // message; any other answer only clears m_liking.
            if (AlbumLikesClient::isAccepted(answer))
                self->showLikeAnimation();
            else if (answer.isObject())
                Feedback::showMessageHUD(self, kLikeRefused, kHudSeconds);
        },
        [self](HTTPTask *, const HTTPError &) {
            if (!self)
                return;
            self->m_liking = false;
            Feedback::showMessageHUD(self, kLikeFailed, kHudSeconds);
        });
}

void CosDetailViewController::showLikeAnimation()
{
    // Set before the animation so a second tap cannot like again; it stays set for the screen's
    // lifetime.
    m_hasLiked = true;
    // The button swells from 1.3 to 2.6 times its drawing size and back, around its centre.
    const QPointer<Button> button = m_likeButton;
    const QRect rest = button->geometry();
    const QPointF centre = QRectF(rest).center();
    // The drawing size is the resting side divided by 1.3: 36 gives about 27.7.
    const qreal base = rest.width() / kLikeBaseScale;
    Animation::animate(
        kLikeAnimationMs, 0, Animation::Linear,
        [button, centre, base](qreal t) {
            if (!button)
                return;
            qreal scale = kLikeBaseScale;
            // Up to 60% of the time the scale grows linearly from 1.3 to 2.6; after that it eases
            // back: at t = 0.8, u = 0.5, so the scale is 2.6 − 1.3×0.75 = 1.625, and at t = 1 it
            // is 1.3 again.
            if (t <= 0.6) {
                scale += (kLikePeakScale - kLikeBaseScale) * (t / 0.6);
            } else {
                const qreal u = (t - 0.6) / 0.4;
                scale = kLikePeakScale - (kLikePeakScale - kLikeBaseScale) * (1 - (1 - u) * (1 - u));
            }
            const qreal side = base * scale;
            button->setGeometry(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side).toRect());
        },
        [button, rest](bool) {
            // The exact resting frame is restored at the end, whatever rounding the steps left.
            if (button)
                button->setGeometry(rest);
        },
        this);
    // The label shows the count plus one without reading it again; m_likeCount itself does not
    // change.
    m_likeCountLabel->setText(QString::number(m_likeCount + 1));

    auto *plusOne = new Label(QStringLiteral("+1"), m_cosDetailBottomView);
    plusOne->setFontSize(16);
    plusOne->setAlignment(Qt::AlignCenter);
    plusOne->setTextColor(kBrand);
    // The "+1" starts over the count, drifts 10 right and 15 up while fading to 0.3, and is
    // deleted when the animation ends.
    const QRect start = m_likeCountLabel->geometry();
    plusOne->setGeometry(start);
    plusOne->show();
    const QPointer<Label> guard = plusOne;
    Animation::animate(
        kLikeAnimationMs, 0, Animation::EaseInOut,
        {Animation::pos(plusOne, start.topLeft() + QPoint(10, -15)), Animation::opacity(plusOne, 0.3)},
        [guard](bool) {
            if (guard)
                guard->deleteLater();
        },
        plusOne);
}

void CosDetailViewController::save()
{
    if (!m_hasNewsData)
        return;
    // toggleFavourite returns the new state, which the button's icon then shows.
    m_isCollected = ItemPage::toggleFavourite(this, m_aid, m_newsData, m_isCollected);
    showCollectState();
}

void CosDetailViewController::comments()
{
    NavigationController *nav = navigationController();
    // The comment screen needs the album title, so it opens only after the album has answered, and
    // only inside a navigation controller.
    if (m_titleText.isEmpty() || !nav)
        return;
    auto *screen = new NewsCommentViewController;
    screen->bindData({{QStringLiteral("aid"), m_aid},
                      {QStringLiteral("title"), m_titleText},
                      {QStringLiteral("domain"), m_domain},
                      {QStringLiteral("unenableGesturePop"), true}});
    nav->pushViewController(screen, true);
}

void CosDetailViewController::share()
{
    if (!m_hasNewsData)
        return;
    ItemPageViewController::presentItemShareSheet(this, m_titleText, m_newsData);
}

void CosDetailViewController::saveImages()
{
    NavigationController *nav = navigationController();
    if (m_picData.isEmpty() || !nav)
        return;
    const QString storyboard = QStringLiteral("cos"),
                  identifier = QStringLiteral("CosImagesCollectionViewController");
    // The grid screen is checked for before it is created, and the check is logged when it fails,
    // so a missing registration shows up in the log.
    if (!Storyboard::contains(storyboard, identifier)) {
        DebugLog::line(
            lcClient(),
            QStringLiteral("CosDetailViewController: no screen %1/%2 to open").arg(storyboard, identifier));
        return;
    }
    ViewController *grid = Storyboard::instantiate(storyboard, identifier);
    if (!grid)
        return;
    // The grid gets the album's pictures and is presented in its own navigation controller.
    grid->bindData({{QStringLiteral("picData"), m_picData}});
    nav->presentViewController(new NavigationController(grid), true);
}

void CosDetailViewController::pop()
{
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    // Pushed, the pop closes the album; first screen of a presented navigation, the dismissal does.
    if (nav->viewControllers().size() > 1 && nav->topViewController() == this)
        nav->popViewControllerAnimated(true);
    else
        nav->dismissViewControllerAnimated(true);
}
