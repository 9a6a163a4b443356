/*
 * Builds the page of related picture sets. bindData() stores the list and the navigation
 * controller. viewDidLoad() lays out at most kMaximumTiles tiles with tileFrame(); each tile loads
 * its picture behind a ring progress, shows its caption on a band, and pushes a pager for its set
 * when tapped. viewWillAppear and viewWillDisappear tell the delegate and open and close the
 * analytics page view.
 */
#include "RelevantPicViewController.h"

#include "Gallery/RelevantPictureViewDelegate.h"

#include "Common/JVTapableImageView.h"
#include "Common/UILabel+StringFrame.h"

#include "Network/ImageLoader.h"
#include "Services/Analytics.h"
#include "Services/Services.h"
#include "UI/Animation.h"
#include "UI/Font.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/RingProgressView.h"
#include "UI/Storyboard.h"
#include "UI/Window.h"

#include <algorithm>
#include <cmath>

namespace {
const QString kRelevantPageName = QStringLiteral("推荐图集页");
}

RelevantPicViewController::RelevantPicViewController(QObject *parent) : ViewController(parent) {}

void RelevantPicViewController::bindData(const QVariantMap &data)
{
    m_relevantData = data.value(QStringLiteral("relevant")).toList();
    m_newsNavigationController = qobject_cast<NavigationController *>(
        data.value(QStringLiteral("navigationController")).value<QObject *>());
}

QRectF RelevantPicViewController::tileFrame(int index, const QSizeF &screen, qreal pageWidth)
{
    // u scales the 320-point design to the screen width. Example: a width of 320 gives u = (318 /
    // 2) / 159 = 1, so the tiles are 159 wide, with x at 0 and 161 and a top of 64.
    const qreal u = ((screen.width() - 2) / 2) / 159;
    const qreal w = 159 * u;
    // Screens 480 or less tall get shorter tiles, 130u instead of 145u.
    const qreal h = (screen.height() <= 480 ? 130 : 145) * u;
    const qreal g = 2 * u;
    const qreal t = 64 * u;
    switch (index) {
    case 0:
        return {0, t, w, h};
    case 1:
        return {w + g, t, w, h};
    case 2:
        // The rows start at t, t + (h + g) and t + 2(h + g). With u = 1 and h = 145, that is 64,
        // 211 and 358.
        return {0, t + (h + g), pageWidth, h};
    case 3:
        return {0, t + 2 * (h + g), w, h};
    case 4:
        return {w + g, t + 2 * (h + g), w, h};
    default:
        return {};
    }
}

void RelevantPicViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // With no data the page stays empty and nothing is downloaded.
    if (m_relevantData.isEmpty())
        return;
    QWidget *page = view();
    const QSizeF screen = Window::screenSize();
    // Only the sets that have a place on the page get a tile (and a download); the others are never
    // shown.
    const int shown = int(std::min<qsizetype>(m_relevantData.size(), kMaximumTiles));
    for (int i = 0; i < shown; ++i) {
        const QVariantMap item = m_relevantData.at(i).toMap();
        auto *tile = new JVTapableImageView(page);
        tile->setContentMode(ImageView::ScaleAspectFill);
        // The page width passed in is the screen width, so the third tile spans the whole screen.
        const QRect frame = tileFrame(i, screen, screen.width()).toAlignedRect();
        tile->setGeometry(frame);
        m_tiles << tile;

        auto *ring = new RingProgressView(tile);
        ring->setThicknessRatio(0.1);
        ring->setGeometry(tile->width() / 2 - 20, tile->height() / 2 - 20, 40, 40);
        // The completion handler deletes the ring, and the tile's deletion deletes it too. The
        // guard turns null in either case, so late progress calls skip it.
        QPointer<RingProgressView> ringGuard(ring);
        tile->setImageWithURL(
            item.value(QStringLiteral("litpic")).toString(), QPixmap(), ImageLoader::UseURLCache,
            [ringGuard](qint64 received, qint64 expected) {
                if (ringGuard)
                    ringGuard->setProgressOfBytes(received, expected, true);
            },
            [ringGuard, tile](const QImage &, const QUrl &, ImageLoader::CacheType) {
                // Deleting a null guard does nothing. The picture then fades in from 0.3 to full
                // opacity over 200 ms.
                delete ringGuard.data();
                Animation::setOpacity(tile, 0.3);
                Animation::animate(200, 0, Animation::Linear, {Animation::opacity(tile, 1)}, {}, tile);
            });
        // Only the index is captured. openItem() checks it against the current data when the tap
        // comes.
        tile->setTapHandler([this, i](JVTapableImageView *) { openItem(i); });

        // The caption on a band of half-transparent black at the tile's bottom edge.
        auto *band = new QWidget(tile);
        band->setAutoFillBackground(true);
        QPalette palette = band->palette();
        palette.setColor(QPalette::Window, QColor(0, 0, 0, 128));
        band->setPalette(palette);
        auto *caption = new Label(band);
        caption->setFont(Font::system(15));
        caption->setTextColor(Qt::white);
        caption->setNumberOfLines(0);
        caption->setText(item.value(QStringLiteral("title")).toString());
        // The caption leaves 10 points on each side and is clamped at 0. Its height is measured
        // against an unlimited height and rounded up, so every wrapped line fits.
        const qreal captionWidth = std::max(0, frame.width() - 20);
        const int captionHeight =
            int(std::ceil(Text::boundingRectWithSize(caption, {captionWidth, 1e6}).height()));
        caption->setGeometry(10, 3, int(captionWidth), captionHeight);
        // The band adds 3 points above and below the caption and sits on the tile's bottom edge.
        // Example: an 18-point caption gives a 24-point band at frame.height() - 24.
        const int bandHeight = captionHeight + 6;
        band->setGeometry(0, frame.height() - bandHeight, frame.width(), bandHeight);
    }
}

void RelevantPicViewController::openItem(int index)
{
    // A bad index, or a navigation controller that has gone away, opens nothing.
    if (index < 0 || index >= m_relevantData.size() || !m_newsNavigationController)
        return;
    ViewController *pager =
        Storyboard::instantiate(QStringLiteral("Main"), QStringLiteral("PicturePageViewController"));
    if (!pager)
        return;
    // The pager receives that set's map and hides the bottom bar while it is pushed.
    pager->bindData(m_relevantData.at(index).toMap());
    pager->setHidesBottomBarWhenPushed(true);
    m_newsNavigationController->pushViewController(pager, true);
}

void RelevantPicViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The delegate is told true here and false on viewWillDisappear.
    if (m_delegate)
        m_delegate->relevantPictureViewControllerWillShow(true);
    // This page view is closed by endLogPageView in viewWillDisappear.
    Services::analytics()->beginLogPageView(kRelevantPageName);
}

void RelevantPicViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    if (m_delegate)
        m_delegate->relevantPictureViewControllerWillShow(false);
    Services::analytics()->endLogPageView(kRelevantPageName);
}
