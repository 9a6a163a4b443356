/*
 * Builds and lays out the navigation bar. rebuild() turns the top item's bar button items into
 * views, either system buttons it makes or the items' own custom views borrowed while shown. It
 * then sets the title, decides on the back button and calls relayout(), which places views from
 * both edges and fits the title between them. Each item is watched through its changed signal, so
 * any change to the top or previous item rebuilds the whole bar. Appearance setters update m_look
 * and redraw or rebuild as needed; translucency and background image emit contentExtentChanged()
 * only when extendsContentUnder() flips.
 */
#include "NavigationBar.h"

#include "BarButtonItem.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "NavigationItem.h"
#include "StatusBar.h"
#include "TintedIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kMargin = 8;
constexpr int kSpacing = 8;
const QColor kDefaultBarColor(247, 247, 247);

// Draws the back arrow at twice its 13×21 px logical size with a device pixel ratio of 2;
// coordinates and the 3 px stroke are in logical units.
QPixmap chevron(const QColor &color)
{
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(13, 21) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(10.5, 2), QPointF(2, 10.5), QPointF(10.5, 19)}));
    return pixmap;
}
} // namespace

NavigationBar::Appearance &NavigationBar::appearance()
{
    // Built once on the first call; only the title font needs setting beyond Appearance's member
    // defaults. Bars copy it in their constructor, so later changes reach only bars made
    // afterwards.
    static Appearance look = [] {
        Appearance a;
        a.titleFont = Font::bold(17);
        return a;
    }();
    return look;
}

NavigationBar::NavigationBar(QWidget *parent) : QWidget(parent), m_look(appearance())
{
    // Without a parent the bar starts 375 px wide; a later setGeometry() corrects it, and
    // resizeEvent() lays it out again.
    resize(parent ? parent->width() : 375, kTotalHeight);
    m_titleLabel = new Label(this);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_backButton = new Button(Button::System, this);
    m_backButton->setFont(Font::system(17));
    m_backButton->hide();
    connect(m_backButton, &Button::clicked, this, &NavigationBar::backButtonClicked);
    // The back button gets its tint and chevron before the first layout.
    updateBackButton();
    rebuild();
}

NavigationBar::~NavigationBar()
{
    // Custom views belong to their items, not to the bar: unparenting them here keeps them from
    // being deleted along with the bar's children.
    detachCustomViews();
}

void NavigationBar::setBarTintColor(const QColor &color)
{
    m_look.barTintColor = color;
    update();
}

void NavigationBar::setTintColor(const QColor &color)
{
    m_look.tintColor = color;
    updateBackButton();
    rebuild();
}

void NavigationBar::setTitleColor(const QColor &color)
{
    m_look.titleColor = color;
    m_titleLabel->setTextColor(color);
}

void NavigationBar::setTitleFont(const QFont &font)
{
    m_look.titleFont = font;
    m_titleLabel->setFont(font);
    relayout();
}

void NavigationBar::setShadowHidden(bool hidden)
{
    m_look.shadowHidden = hidden;
    update();
}

void NavigationBar::setTranslucent(bool translucent)
{
    // Compared before and after, so listeners hear only of a real change in whether content
    // reaches under the bar.
    const bool extended = extendsContentUnder();
    m_translucent = translucent;
    update();
    if (extended != extendsContentUnder())
        emit contentExtentChanged();
}

void NavigationBar::setBackgroundImage(const QImage &image)
{
    const bool extended = extendsContentUnder();
    m_backgroundImage = image;
    update();
    if (extended != extendsContentUnder())
        emit contentExtentChanged();
}

QColor NavigationBar::backgroundColor() const
{
    QColor color = m_look.barTintColor.isValid() ? m_look.barTintColor : kDefaultBarColor;
    // Translucency scales the colour's own alpha by 0.9: an opaque colour becomes 0.9, one at 0.5
    // becomes 0.45.
    if (m_translucent)
        color.setAlphaF(color.alphaF() * 0.9);
    return color;
}

void NavigationBar::setItems(NavigationItem *top, NavigationItem *previous)
{
    // Every connection from the old items to this bar is dropped first; otherwise an item no
    // longer shown would still rebuild the bar.
    if (m_top)
        disconnect(m_top, nullptr, this, nullptr);
    if (m_previous)
        disconnect(m_previous, nullptr, this, nullptr);
    m_top = top;
    m_previous = previous;
    if (top)
        connect(top, &NavigationItem::changed, this, &NavigationBar::rebuild);
    if (previous)
        connect(previous, &NavigationItem::changed, this, &NavigationBar::rebuild);
    rebuild();
}

namespace {
QList<QWidget *> alive(const QList<QPointer<QWidget>> &views)
{
    // Item views are held by QPointer; views deleted elsewhere are skipped, so a list can be
    // shorter than its items.
    QList<QWidget *> result;
    for (const QPointer<QWidget> &view : views) {
        if (view)
            result << view;
    }
    return result;
}
} // namespace

QList<QWidget *> NavigationBar::leftItemViews() const
{
    return alive(m_leftViews);
}

QList<QWidget *> NavigationBar::rightItemViews() const
{
    return alive(m_rightViews);
}

QString NavigationBar::title() const
{
    return m_top ? m_top->title() : QString();
}

bool NavigationBar::isBackButtonShown() const
{
    return !m_backButton->isHidden();
}

QString NavigationBar::backButtonTitle() const
{
    return m_backButton->title();
}

void NavigationBar::updateBackButton()
{
    m_backButton->setTintColor(m_look.tintColor);
    m_backButton->setImage(chevron(m_look.tintColor));
}

void NavigationBar::detachCustomViews()
{
    for (const QPointer<QWidget> &view : std::as_const(m_customViews)) {
        // Only views still parented here are taken back; one moved elsewhere since is left alone.
        // Unparenting hands it back without deleting it.
        if (view && view->parentWidget() == this) {
            view->hide();
            view->setParent(nullptr);
        }
    }
    m_customViews.clear();
}

QWidget *NavigationBar::viewForItem(BarButtonItem *item)
{
    // A custom view is borrowed: reparented here and remembered in m_customViews, so the next
    // rebuild or the destructor releases it instead of deleting it.
    if (QWidget *custom = item->customView()) {
        custom->setParent(this);
        // An empty size would lay the view out with no width; its size hint stands in.
        if (custom->size().isEmpty())
            custom->resize(custom->sizeHint());
        custom->setEnabled(item->isEnabled());
        custom->show();
        m_customViews << custom;
        return custom;
    }
    auto *button = new Button(Button::System, this);
    button->setFont(item->style() == BarButtonItem::Done ? Font::bold(17) : Font::system(17));
    button->setTintColor(item->tintColor().isValid() ? item->tintColor() : m_look.tintColor);
    // An item given a tint colour of its own draws its picture as a template in that colour (a white
    // back arrow over the picture pager's black pages); others keep their pictures' own colours.
    if (!item->icon().isNull())
        button->setImage(item->tintColor().isValid() ? TintedIcon::make(item->icon(), item->tintColor())
                                                     : item->icon());
    button->setTitle(item->title());
    button->setEnabled(item->isEnabled());
    QSize hint = button->sizeHint();
    // A scalable picture (SVG) offers any size it is asked for: a picture-only item gets a square of
    // the bar's height at most, like any other bar picture.
    if (item->title().isEmpty())
        hint = hint.boundedTo(QSize(kHeight, kHeight));
    // Bar buttons are at least 30 px wide and always 44 px tall: a hint of 20×44 becomes 30×44.
    button->resize(std::max(hint.width(), 30), kHeight);
    // Connected with the item as context and guarded, so a click never reaches a deleted item.
    QPointer<BarButtonItem> guard = item;
    connect(button, &Button::clicked, item, [guard] {
        if (guard)
            guard->trigger();
    });
    button->show();
    return button;
}

void NavigationBar::rebuild()
{
    detachCustomViews();
    // Only buttons this bar made are deleted; custom views were already released by
    // detachCustomViews().
    for (const QPointer<QWidget> &view : m_leftViews + m_rightViews) {
        if (view && qobject_cast<Button *>(view) && view->parent() == this) {
            view->hide();
            view->deleteLater(); // it may be the sender of the click that changed the items
        }
    }
    m_leftViews.clear();
    m_rightViews.clear();
    // The title view is a custom view too: released, never deleted.
    if (m_titleView && m_titleView->parentWidget() == this) {
        m_titleView->hide();
        m_titleView->setParent(nullptr);
    }
    m_titleView = nullptr;

    if (m_top) {
        for (BarButtonItem *item : m_top->leftBarButtonItems())
            m_leftViews << viewForItem(item);
        for (BarButtonItem *item : m_top->rightBarButtonItems())
            m_rightViews << viewForItem(item);
        if (QWidget *titleView = m_top->titleView()) {
            titleView->setParent(this);
            if (titleView->size().isEmpty())
                titleView->resize(titleView->sizeHint());
            titleView->show();
            m_titleView = titleView;
            m_customViews << titleView;
        }
    }
    m_titleLabel->setFont(m_look.titleFont);
    m_titleLabel->setTextColor(m_look.titleColor);
    m_titleLabel->setText(m_top ? m_top->title() : QString());
    // The label and a title view never show together.
    m_titleLabel->setVisible(!m_titleView);

    // The back button stands only with a previous screen, no left items in its place and a top
    // item that does not hide it. At the root m_previous is null, so it is hidden.
    const bool back = m_top && m_previous && m_leftViews.isEmpty() && !m_top->hidesBackButton();
    m_backButton->setTitle(back ? m_previous->backButtonTitle() : QString());
    m_backButton->setVisible(back);
    relayout();
}

void NavigationBar::relayout()
{
    // Items sit in the lower part of the bar: top = 64 − 44 = 20, below the status bar area.
    const int top = kTotalHeight - kHeight;
    auto centreY = [top](QWidget *view) { return top + (kHeight - view->height()) / 2; };
    int left = kMargin;
    if (!m_backButton->isHidden()) {
        const QSize hint = m_backButton->sizeHint();
        // The back button gets 4 px beyond its hint, capped at a third of the bar's width: on a
        // 375 px bar a long title is held to 125 px.
        m_backButton->setGeometry(left, top, std::min(hint.width() + 4, width() / 3), kHeight);
        left += m_backButton->width() + kSpacing;
    }
    for (QWidget *view : leftItemViews()) {
        view->move(left, centreY(view));
        left += view->width() + kSpacing;
    }
    // Right items are placed from the right edge inwards in item order, so the first item ends up
    // rightmost.
    int right = width() - kMargin;
    for (QWidget *view : rightItemViews()) {
        right -= view->width();
        view->move(right, centreY(view));
        right -= kSpacing;
    }
    // Centred in the bar when it fits between the items, else centred in the room they leave.
    QWidget *titleWidget = m_titleView ? m_titleView.data() : m_titleLabel;
    int titleWidth = m_titleView ? m_titleView->width() : m_titleLabel->sizeHint().width();
    // On a 375 px bar with left 100 and right 300, a 120 px title gets x = 127, inside [100, 180],
    // so it is centred. With left 200, the room is 100, the width becomes 100, and x = 137 is
    // clamped up to 200.
    const int room = std::max(0, right - left);
    titleWidth = std::min(titleWidth, room);
    int x = (width() - titleWidth) / 2;
    // The upper bound never drops below left, so the clamp range stays valid even when the items
    // overlap.
    x = std::clamp(x, left, std::max(left, right - titleWidth));
    const int height = m_titleView ? m_titleView->height() : kHeight;
    titleWidget->setGeometry(x, top + (kHeight - height) / 2, titleWidth, height);
}

void NavigationBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void NavigationBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_backgroundImage.isNull())
        painter.fillRect(rect(), backgroundColor());
    else
        painter.drawImage(rect(), m_backgroundImage);
    // A one-pixel hairline along the bottom edge, black at alpha 77.
    if (!m_look.shadowHidden)
        painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(0, 0, 0, 77));
}
