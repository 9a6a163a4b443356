#include "UIViewController+Additional.h"

#include "Common/UIView+Helper.h"

#include "UI/ActivityIndicator.h"
#include "UI/Button.h"
#include "UI/Font.h"
#include "UI/Label.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/ScrollView.h"
#include "UI/StatusBar.h"
#include "UI/TableView.h"
#include "UI/ViewController.h"
#include "UI/ViewTag.h"

namespace {
const QColor kBrandColor(40, 32, 73);
const QColor kLightBarColor(246, 246, 246);
constexpr int kBarTitleSize = 20;
// The loading spinner's top edge lies this far above the overlay's centre.
constexpr int kSpinnerRise = 80;

void styleBar(ViewController *vc, StatusBar::Style status, const QColor &bar, const QColor &tint)
{
    StatusBar::setStyle(status);
    NavigationController *navigation = vc ? vc->navigationController() : nullptr;
    if (!navigation)
        return;
    NavigationBar *navigationBar = navigation->navigationBar();
    navigationBar->setBarTintColor(bar);
    navigationBar->setTintColor(tint);
    navigationBar->setTitleColor(tint);
    navigationBar->setTitleFont(Font::bold(kBarTitleSize));
}

// The bounds of the screen's view: for a scroll view the content
// rectangle it shows, otherwise its own rectangle.
QRectF boundsOf(QWidget *view)
{
    if (auto *scroll = qobject_cast<ScrollView *>(view))
        return scroll->visibleContentRect();
    return QRectF(view->rect());
}

// Puts a covering view over the screen's view at frame (in the bounds' coordinates). Over a scroll view
// the cover is a child of the scroll view itself, above the content layer, so rows and section headers
// placed later never end up above it; it follows the content offset like a content child.
void addCover(QWidget *view, QWidget *cover, const QRectF &frame)
{
    if (auto *scroll = qobject_cast<ScrollView *>(view)) {
        cover->setParent(scroll);
        const auto place = [cover, frame](const QPointF &offset) {
            cover->setGeometry(frame.translated(-offset).toRect());
        };
        place(scroll->contentOffset());
        QObject::connect(scroll, &ScrollView::contentOffsetChanged, cover, place);
    } else {
        cover->setParent(view);
        cover->setGeometry(frame.toRect());
    }
    cover->show();
    cover->raise();
}

// Takes a covering view away. It is deleted later: the retry view's own button may be running the
// action that hides it.
void removeCover(QWidget *cover)
{
    ViewTag::set(cover, 0);
    cover->hide();
    cover->deleteLater();
}

void disableScrolling(QWidget *view)
{
    if (auto *scroll = qobject_cast<ScrollView *>(view))
        scroll->setScrollEnabled(false);
}

// Scrolling comes back only once nothing covers the view any more.
void restoreScrolling(QWidget *view)
{
    auto *scroll = qobject_cast<ScrollView *>(view);
    if (scroll && !ViewTag::find(view, ScreenCover::kEmptyViewTag) &&
        !ViewTag::find(view, ScreenCover::kLoadingViewTag))
        scroll->setScrollEnabled(true);
}

QWidget *whiteView()
{
    auto *view = new QWidget;
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::white);
    view->setPalette(palette);
    view->setAutoFillBackground(true);
    return view;
}

QWidget *screenView(ViewController *vc)
{
    return vc ? vc->view() : nullptr;
}

// The screen's view, made ready for a new empty cover: an older one taken away, scrolling off.
QWidget *viewForEmptyCover(ViewController *vc)
{
    QWidget *view = screenView(vc);
    if (!view)
        return nullptr;
    if (QWidget *old = ViewTag::find(view, ScreenCover::kEmptyViewTag))
        removeCover(old);
    disableScrolling(view);
    return view;
}

void hideCover(ViewController *vc, int tag)
{
    QWidget *view = screenView(vc);
    QWidget *cover = view ? ViewTag::find(view, tag) : nullptr;
    if (!cover)
        return;
    removeCover(cover);
    restoreScrolling(view);
}
} // namespace

void BarStyle::makeNavigationBarLight(ViewController *vc)
{
    styleBar(vc, StatusBar::Default, kLightBarColor, kBrandColor);
}

void BarStyle::makeNavigationBarDark(ViewController *vc)
{
    styleBar(vc, StatusBar::Light, kBrandColor, Qt::white);
}

void ScreenCover::showEmptyViewWithMessage(ViewController *vc, const QString &message)
{
    QWidget *view = viewForEmptyCover(vc);
    if (!view)
        return;

    QRectF frame = boundsOf(view);
    auto *table = qobject_cast<TableView *>(view);
    if (QWidget *header = table ? table->tableHeaderView() : nullptr)
        frame = QRectF(0, Frame::bottom(header), table->width(), table->height() - Frame::height(header));

    auto *label = new Label;
    label->setText(message);
    label->setAlignment(Qt::AlignCenter);
    ViewTag::set(label, kEmptyViewTag);
    addCover(view, label, frame);
}

void ScreenCover::hideEmptyView(ViewController *vc)
{
    hideCover(vc, kEmptyViewTag);
}

void ScreenCover::showEmptyWithAction(ViewController *vc, std::function<void()> action,
                                      const QString &message)
{
    QWidget *view = viewForEmptyCover(vc);
    if (!view)
        return;

    const QRectF frame = boundsOf(view);
    QWidget *retry = whiteView();
    ViewTag::set(retry, kEmptyViewTag);
    auto *button = new Button(Button::System, retry);
    button->setGeometry(0, 0, qRound(frame.width()), qRound(frame.height()));
    button->setTitle(message);
    button->setTitleColor(kBrandColor);
    button->setHandler([action = std::move(action)] {
        if (action)
            action();
    });
    addCover(view, retry, frame);
}

void ScreenCover::showLoadingIndicator(ViewController *vc)
{
    QWidget *view = screenView(vc);
    if (!view)
        return;
    disableScrolling(view);

    const QRectF frame = boundsOf(view);
    QWidget *overlay = whiteView();
    ViewTag::set(overlay, kLoadingViewTag);
    auto *spinner = new ActivityIndicator(ActivityIndicator::Gray, overlay);
    spinner->resize(spinner->sizeHint());
    const int centreX = qRound(frame.width() / 2);
    const int centreY = qRound(frame.height() / 2);
    spinner->move(centreX - spinner->width() / 2, centreY - kSpinnerRise);
    spinner->startAnimating();
    addCover(view, overlay, frame);
}

void ScreenCover::hideLoadingIndicator(ViewController *vc)
{
    hideCover(vc, kLoadingViewTag);
}
