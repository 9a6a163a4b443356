/*
 * Implements the channel bar and its pull-down editor. The bar holds a segmented strip of channel
 * titles and an arrow button; opening it grows the view into a panel with fixed and subscribed
 * channels as a button grid in m_collectedView, above a scrollable grid of other channels.
 * bindData cleans the three entry lists, caps the strip at kMaximumTags and rebuilds the strip and
 * every button. Tapping an other button subscribes it, close badges in edit mode unsubscribe, and
 * a long press drags a subscribed button to reorder. Entry, button and placeholder lists stay
 * index-aligned, and m_currentSelectedIndex counts fixed entries first.
 */
#include "TagsEditView.h"

#include "Common/QXCommon.h"
#include "Common/UIView+Helper.h"

#include "Foundation/Scheduler.h"
#include "Foundation/UserDefaults.h"
#include "UI/Animation.h"
#include "UI/Button.h"
#include "UI/Font.h"
#include "UI/ImageView.h"
#include "UI/KeyCommands.h"
#include "UI/Label.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/ScrollView.h"
#include "UI/ViewController.h"
#include "UI/Window.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {
const QString kCollectedTagsKey = QStringLiteral("collectedTags");
const QString kTagsVersionKey = QStringLiteral("tagsVersion");
const QColor kBarColour(246, 246, 246);
const QColor kTint(40, 32, 73);
const QColor kTitleColour(90, 90, 90);
const QColor kLineColour(205, 205, 205);
// How long a button must be held before it is picked up for dragging.
constexpr int kLongPressMs = 500;
// Vertical distance between grid rows; every grid also has a 17-point top margin.
constexpr int kRowPitch = 49;
constexpr int kEditButtonWidth = 61;
constexpr int kEditButtonHeight = 22;
constexpr int kEditButtonRadius = 11;
constexpr int kOtherTitleHeight = 30;
// Fallback deduction when the view has no parent to size the open panel against.
constexpr int kNavigationBarHeight = 64;

void fill(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // A fully transparent colour turns auto-fill off, so the widget is not painted at all.
    widget->setAutoFillBackground(colour.alpha() > 0);
}

QPixmap canvas(int width, int height)
{
    const qreal scale = qApp ? qApp->devicePixelRatio() : 1.0;
    // Pixel size scales with the device ratio: a 61-point width at ratio 2 gives 122 pixels, while
    // drawing still works in points.
    QPixmap pixmap(QSize(int(std::ceil(width * scale)), int(std::ceil(height * scale))));
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A rounded outline 1 pt wide inside a box of the size.
QPixmap outline(int width, int height, qreal radius, const QColor &colour)
{
    QPixmap pixmap = canvas(width, height);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1));
    // The half-point inset centres the 1-point pen inside the box so the stroke is not clipped;
    // the radius shrinks to match.
    painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), radius - 0.5, radius - 0.5);
    return pixmap;
}

// Whether the value is property-list clean as it is: no null values, in containers neither.
bool isClean(const QVariant &value)
{
    // A null or invalid value fails; maps and lists pass only if every entry passes, checked
    // recursively.
    if (value.isNull() || !value.isValid())
        return false;
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        return std::all_of(map.cbegin(), map.cend(), isClean);
    }
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        return std::all_of(list.cbegin(), list.cend(), isClean);
    }
    return true;
}

QVariant cleanValue(const QVariant &value)
{
    // Null and invalid values become an invalid QVariant, which the callers below drop.
    if (value.isNull() || !value.isValid())
        return {};
    if (isClean(value))
        return value; // shared, not copied: a long channel list is mostly clean already
    if (value.typeId() == QMetaType::QVariantMap) {
        QVariantMap clean;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const QVariant entry = cleanValue(it.value());
            // Example: {"key": "A", "x": null} comes back as {"key": "A"}.
            if (entry.isValid())
                clean.insert(it.key(), entry);
        }
        return clean;
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList clean;
        for (const QVariant &item : value.toList()) {
            const QVariant entry = cleanValue(item);
            if (entry.isValid())
                clean << entry;
        }
        return clean;
    }
    return value;
}

QString keyOf(const QVariant &entry)
{
    const QVariant key = entry.toMap().value(QStringLiteral("key"));
    // Only a string key counts; a number or any other type gives an empty key.
    return key.typeId() == QMetaType::QString ? key.toString() : QString();
}
} // namespace

TagsEditView::TagsEditView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TagsEditView"));
    // A nearly opaque white (alpha 237) behind the panel.
    fill(this, QColor(255, 255, 255, 237));
    const int w = screenWidth();

    // The images are drawn once here and reused by every button and placeholder.
    m_closeImage = closeImageWithBackgroundColor(QColor(170, 170, 170));
    m_buttonBackgroundImage = buttonImageWithColor(kLineColour, false);
    m_xuXianImage = buttonImageWithColor(kLineColour, true);
    m_arrowsImage = arrowsImageWithBackgroundColor(kBarColour);

    m_collectedView = new QWidget(this);
    m_collectedView->setObjectName(QStringLiteral("collectedView"));
    // Esc closes the open editor as its arrow does (the channel groups are shown only while open).
    KeyCommands::setEscapeAction(m_collectedView, [this] {
        // Esc does nothing while the panel is animating or closed.
        if (m_open && !m_animating)
            arrowsButtonAction();
    });
    m_otherTitleLabel = new Label(QStringLiteral("点击添加更多频道"), this);
    m_otherTitleLabel->setFontSize(13);
    m_otherTitleLabel->setTextColor(kTitleColour);
    m_otherTitleLabel->setBackgroundColor(QColor(231, 231, 231));
    m_otherTitleLabel->setIndent(10);
    m_otherScrollView = new ScrollView(this);
    m_otherScrollView->setAlwaysBounceVertical(true);
    m_otherContentView = new QWidget;
    // The content starts as an empty group (17 high) and is resized in
    // resetTagsViewHeightWithAnimated.
    m_otherScrollView->addSubview(m_otherContentView, QRectF(0, 0, w, groupHeight(0)));
    // Scrolling creates the other buttons that come into range.
    connect(m_otherScrollView, &ScrollView::contentOffsetChanged, this,
            [this] { makeVisibleOtherButtons(); });

    m_segmentedControlBgView = new QWidget(this);
    fill(m_segmentedControlBgView, kBarColour);
    m_addedTagsTitleLabel = new Label(QStringLiteral("切换频道"), m_segmentedControlBgView);
    m_addedTagsTitleLabel->setFontSize(14);
    m_addedTagsTitleLabel->setTextColor(kTitleColour);

    m_editTagsButton = new Button(Button::Custom, this);
    m_editTagsButton->setObjectName(QStringLiteral("editTagsButton"));
    m_editTagsButton->setTitle(QStringLiteral("编辑"));
    m_editTagsButton->setTitle(QStringLiteral("完成"), Button::Selected);
    m_editTagsButton->setTitleColor(kTint);
    m_editTagsButton->setTitleColor(kTint, Button::Selected);
    m_editTagsButton->setCornerRadius(kEditButtonRadius);
    m_editTagsButton->setBackgroundImage(
        QIcon(outline(kEditButtonWidth, kEditButtonHeight, kEditButtonRadius, kTint)));
    m_editTagsButton->setFont(Font::fitting(Font::system(12), QStringLiteral("完成"), kEditButtonWidth));
    m_editTagsButton->setHandler([this] { editTagsButtonAction(); });

    m_arrowsButton = new Button(Button::Custom, this);
    m_arrowsButton->setObjectName(QStringLiteral("arrowsButton"));
    m_arrowsButton->setImage(QIcon(m_arrowsImage));
    m_arrowsButton->setBackgroundColor(kBarColour);
    m_arrowsButton->setHandler([this] { arrowsButtonAction(); });

    m_translucentImageView = new QWidget(this);
    // The gradient over the strip's right end is painted through eventFilter and lets clicks
    // through.
    m_translucentImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_translucentImageView->installEventFilter(this);

    // Has no parent here; while the panel is open it sits over the navigation bar, and the
    // destructor deletes it.
    m_cleanButton = new Button(Button::Custom);
    m_cleanButton->setObjectName(QStringLiteral("cleanButton"));
    m_cleanButton->setHandler([this] { arrowsButtonAction(); });
    m_cleanButton->hide();

    // Starts as the bare bar; the panel parts stay hidden until the arrow opens it.
    resize(w, kBarHeight);
    m_otherTitleLabel->hide();
    m_otherScrollView->hide();
    m_collectedView->hide();
    m_editTagsButton->hide();
    layoutBar();
}

TagsEditView::~TagsEditView()
{
    // Cancels a pending long press and detaches the strip's delegate so neither can call back into
    // a destroyed view.
    Scheduler::cancel(m_longPressTimer);
    if (m_segmentedControl)
        m_segmentedControl->setSegmentedControlDelegate(nullptr);
    // Deleted explicitly because it may belong to no parent or to the navigation bar.
    delete m_cleanButton;
}

int TagsEditView::screenWidth() const
{
    return Window::screenSize().width();
}

QRect TagsEditView::slotFrame(int index, int screenWidth)
{
    // Four slots and five equal gaps per row: gap = (W − 4·kSlotWidth)/5. Index 5 is column 1 of
    // row 1, at x = gap + (gap + kSlotWidth) and y = 49 + 17.
    const qreal gap = (screenWidth - 4.0 * kSlotWidth) / 5.0;
    return QRect(int(gap + (index % 4) * (gap + kSlotWidth)), kRowPitch * (index / 4) + 17, kSlotWidth,
                 kSlotHeight);
}

int TagsEditView::groupHeight(int count)
{
    // Rows round up: 0 entries give 17, 1 to 4 give 66, and 5 give 115.
    return kRowPitch * ((count + 3) / 4) + 17;
}

QVariantList TagsEditView::cleanEntries(const QVariant &entries)
{
    QVariantList clean;
    // Input that is not a list gives an empty list.
    if (entries.typeId() != QMetaType::QVariantList)
        return clean;
    for (const QVariant &entry : entries.toList()) {
        // Entries that are not maps or have no string key are skipped.
        if (entry.typeId() != QMetaType::QVariantMap || keyOf(entry).isEmpty())
            continue;
        clean << cleanValue(entry);
    }
    return clean;
}

QStringList TagsEditView::keysOf(const QVariantList &entries)
{
    QStringList keys;
    for (const QVariant &entry : entries)
        keys << keyOf(entry);
    return keys;
}

void TagsEditView::limitToStrip(QVariantList &fixed, QVariantList &subscribed)
{
    // Fixed entries are trimmed first and subscribed ones get whatever room is left; if the fixed
    // entries alone reach kMaximumTags, every subscribed entry is dropped.
    if (fixed.size() > kMaximumTags)
        fixed.resize(kMaximumTags);
    const qsizetype room = kMaximumTags - fixed.size();
    if (subscribed.size() > room)
        subscribed.resize(room);
}

QStringList TagsEditView::segmentedItems() const
{
    // Strip order is fixed titles first, then subscribed ones, and selection indexes follow that
    // order.
    return keysOf(m_uneditTags) + keysOf(m_collectedTags);
}

bool TagsEditView::isOpen() const
{
    return m_open;
}

bool TagsEditView::isEditing() const
{
    // Edit mode is stored only as the edit button's selected state.
    return m_editTagsButton->isSelected();
}

void TagsEditView::layoutBar()
{
    const int w = width();
    const int W = screenWidth();
    // The background and title span the screen width, while the right-hand buttons follow the
    // view's own width.
    m_segmentedControlBgView->setGeometry(0, 0, W, kBarHeight);
    m_addedTagsTitleLabel->setGeometry(10, 0, W - 10, kBarHeight);
    // The edit button sits 116 from the right, clear of the 44-wide arrow, with the gradient just
    // left of the arrow.
    m_editTagsButton->setGeometry(w - 116, 9, kEditButtonWidth, kEditButtonHeight);
    m_arrowsButton->setGeometry(w - 44, 0, 44, kBarHeight);
    m_translucentImageView->setGeometry(w - 64, 0, 20, kBarHeight);
    if (m_redPoint)
        m_redPoint->setGeometry(m_arrowsButton->width() - 11, 10, 6, 6);
}

void TagsEditView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutBar();
    const int W = screenWidth();
    // The title goes right under the collected grid and the scroll view fills the rest of the
    // height.
    m_otherTitleLabel->setGeometry(0, Frame::bottom(m_collectedView), W, kOtherTitleHeight);
    const int top = Frame::bottom(m_otherTitleLabel);
    m_otherScrollView->setGeometry(0, top, W, std::max(0, height() - top));
}

void TagsEditView::bindData(const QVariantMap &data)
{
    // A missing version reads as 0.
    m_tagsVersion = int(data.value(kTagsVersionKey).toLongLong());
    UserDefaults &defaults = UserDefaults::standard();
    // The dot appears when no version is stored or the stored one is older, and only once.
    if (!m_redPoint &&
        (!defaults.contains(kTagsVersionKey) || defaults.integerForKey(kTagsVersionKey) < m_tagsVersion)) {
        auto *dot = new QWidget(m_arrowsButton);
        dot->setObjectName(QStringLiteral("redPoint"));
        dot->setStyleSheet(QStringLiteral("background: red; border-radius: 3px;"));
        dot->setAttribute(Qt::WA_StyledBackground);
        dot->setAttribute(Qt::WA_TransparentForMouseEvents);
        dot->show();
        m_redPoint = dot;
        layoutBar();
    }
    const QVariant handler = data.value(QStringLiteral("hideTapHandler"));
    // The hide handler is taken only if the variant holds a HideHandler; otherwise the previous
    // one stays.
    if (handler.canConvert<HideHandler>())
        m_hideTapHandler = handler.value<HideHandler>();
    m_uneditTags = cleanEntries(data.value(QStringLiteral("uneditTags")));
    m_collectedTags = cleanEntries(data.value(QStringLiteral("collectedTags")));
    limitToStrip(m_uneditTags, m_collectedTags);
    const QStringList subscribedKeys = keysOf(m_collectedTags);
    const QSet<QString> subscribed(subscribedKeys.cbegin(), subscribedKeys.cend());
    m_otherTags.clear();
    // Other entries already subscribed are dropped, so a subscribed channel does not also appear
    // in the other grid.
    for (const QVariant &entry : cleanEntries(data.value(QStringLiteral("otherTags"))))
        if (!subscribed.contains(keyOf(entry)))
            m_otherTags << entry;
    makeSegmentedControlWithItems(segmentedItems());
    makeAllButtons();
    // The panel is laid out at once, without animation.
    resetTagsViewHeightWithAnimated(false);
}

void TagsEditView::makeSegmentedControlWithItems(const QStringList &items)
{
    // The old strip is detached and deleted later, so it can be replaced even from inside one of
    // its own calls.
    if (m_segmentedControl) {
        m_segmentedControl->setSegmentedControlDelegate(nullptr);
        m_segmentedControl->deleteLater();
    }
    // Ends 44 short of the right edge so the arrow button stays uncovered.
    auto *strip = new JVSegmentedControl(QRectF(0, 0, screenWidth() - 44, kBarHeight), items, kTint, this);
    strip->setObjectName(QStringLiteral("tagsStrip"));
    strip->setSegmentedControlDelegate(this);
    strip->setTitleColor(kTitleColour); // white titles cannot be read on the light bar
    fill(strip, kBarColour);
    strip->show();
    // Placed under the gradient overlay so the gradient fades the strip's right end.
    strip->stackUnder(m_translucentImageView);
    m_editTagsButton->raise(); // the open editor's button lies over the faded strip
    m_segmentedControl = strip;
    // A previous selection carries over to the new strip; index 0 is left to the strip's own
    // default.
    if (m_currentSelectedIndex != 0)
        strip->setSelectedIndex(m_currentSelectedIndex, true);
}

Button *TagsEditView::getButtonWithData(const QVariantMap &entry)
{
    // Created without a parent; the caller reparents it into a grid.
    auto *button = new Button(Button::Custom);
    button->setTitle(keyOf(entry));
    button->setTitleColor(kTitleColour);
    button->setTitleColor(kTint, Button::Selected);
    button->setFont(Font::fitting(Font::system(15), keyOf(entry), kSlotWidth));
    // buttonAction looks up which list holds the button, so one handler serves all three groups.
    button->setHandler([this, button] { buttonAction(button); });
    // The filter turns press, move and release into the long-press drag.
    button->installEventFilter(this);

    auto *badge = new Button(Button::Custom, button);
    badge->setObjectName(QStringLiteral("closeBadge"));
    // The badge overlaps the top-left corner and stays hidden until edit mode.
    badge->setGeometry(-6, -6, 25, 25);
    badge->setHandler([this, badge] { removeTag(badge); });
    badge->hide();

    const QVariant typeName = entry.value(QStringLiteral("typename"));
    if (typeName.typeId() == QMetaType::QString && !typeName.toString().isEmpty()) {
        // The corner tag: white text centred on a red box with rounded corners.
        auto *tag = new Button(Button::Custom, button);
        tag->setObjectName(QStringLiteral("typenameLabel"));
        tag->setAttribute(Qt::WA_TransparentForMouseEvents);
        tag->setTitle(typeName.toString());
        tag->setTitleColor(Qt::white);
        tag->setBackgroundColor(QColor(223, 48, 49));
        tag->setCornerRadius(2);
        tag->setFont(Font::system(9));
        const QFontMetrics metrics(tag->font());
        const int tagWidth = metrics.horizontalAdvance(typeName.toString()) + 4;
        // Right-aligned to the slot and 1 point above it, as wide as the text plus 4.
        tag->setGeometry(kSlotWidth - tagWidth, -1, tagWidth, metrics.height());
    }
    return button;
}

ImageView *TagsEditView::makePlaceholder(QWidget *parent)
{
    // A dashed outline marks a slot; it is lowered so the button for that slot lies above it.
    auto *placeholder = new ImageView(m_xuXianImage, parent);
    placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeholder->lower();
    placeholder->show();
    return placeholder;
}

void TagsEditView::makeAllButtons()
{
    // Every previous button and placeholder is deleted, along with its badge and tag children.
    for (QWidget *widget : std::as_const(m_uneditButtons))
        delete widget;
    for (QWidget *widget : std::as_const(m_collectedButtons))
        delete widget;
    for (QWidget *widget : std::as_const(m_otherButtons))
        delete widget;
    for (QWidget *widget : std::as_const(m_collectedImages))
        delete widget;
    for (QWidget *widget : std::as_const(m_otherImages))
        delete widget;
    m_uneditButtons.clear();
    m_collectedButtons.clear();
    m_otherButtons.clear();
    m_collectedImages.clear();
    m_otherImages.clear();

    const int W = screenWidth();
    const int f = int(m_uneditTags.size());
    for (int i = 0; i < f; ++i) {
        Button *button = getButtonWithData(m_uneditTags.at(i).toMap());
        button->setParent(m_collectedView);
        button->setGeometry(slotFrame(i, W));
        // Fixed buttons are always selected, so their titles show the tint.
        button->setSelected(true);
        button->show();
        m_uneditButtons << button;
    }
    for (int j = 0; j < m_collectedTags.size(); ++j) {
        // Placeholders are made before the buttons so the buttons stack above them.
        ImageView *placeholder = makePlaceholder(m_collectedView);
        placeholder->setGeometry(slotFrame(f + j, W));
        m_collectedImages << placeholder;
    }
    for (int j = 0; j < m_collectedTags.size(); ++j) {
        Button *button = getButtonWithData(m_collectedTags.at(j).toMap());
        button->setBackgroundImage(QIcon(m_buttonBackgroundImage));
        button->setParent(m_collectedView);
        button->setGeometry(slotFrame(f + j, W));
        button->show();
        m_collectedButtons << button;
    }
    // The other lists are sized to match the entries but hold nulls; makeVisibleOtherButtons fills
    // only the rows in range.
    m_otherImages = QList<ImageView *>(m_otherTags.size(), nullptr);
    m_otherButtons = QList<Button *>(m_otherTags.size(), nullptr);
    makeVisibleOtherButtons();
    // Restores the selected look of the current subscribed button.
    if (Button *current = currentCollectedButton())
        current->setSelected(true);
}

void TagsEditView::makeVisibleOtherButtons()
{
    // The rows from one above the scrolled offset to one below a screen's height under it: the open
    // editor never shows more, also before its area has its final height.
    const int W = screenWidth();
    const qreal top = m_otherScrollView->contentOffset().y();
    const int firstRow = std::max(0, int(top / kRowPitch) - 1);
    const int lastRow = int((top + Window::screenSize().height()) / kRowPitch) + 1;
    // Example: offset 100 on a 667-high screen gives firstRow 1 and lastRow int(767/49) + 1 = 16,
    // so indexes 4 up to min(count, 68) are filled.
    const int end = std::min(int(m_otherButtons.size()), (lastRow + 1) * 4);
    for (int k = firstRow * 4; k < end; ++k) {
        if (!m_otherImages.at(k)) {
            ImageView *placeholder = makePlaceholder(m_otherContentView);
            placeholder->setGeometry(slotFrame(k, W));
            m_otherImages[k] = placeholder;
        }
        if (!m_otherButtons.at(k)) {
            Button *button = getButtonWithData(m_otherTags.at(k).toMap());
            button->setBackgroundImage(QIcon(m_buttonBackgroundImage));
            button->setParent(m_otherContentView);
            button->setGeometry(slotFrame(k, W));
            button->show();
            m_otherButtons[k] = button;
        }
    }
}

void TagsEditView::resetTagsViewHeightWithAnimated(bool animated)
{
    const int W = screenWidth();
    const int H = Window::screenSize().height();
    // The collected grid's height counts fixed and subscribed buttons together.
    const int collectedHeight = groupHeight(int(m_uneditButtons.size() + m_collectedButtons.size()));
    const QRect collected(0, kBarHeight, W, collectedHeight);
    // QRect::bottom is top + height − 1, so adding 1 gives the first row below.
    const QRect title(0, collected.bottom() + 1, W, kOtherTitleHeight);
    const int otherTop = title.bottom() + 1;
    // The other area runs to at least the screen height minus the navigation bar, or to the view's
    // current height if that is greater.
    const QRect other(0, otherTop, W, std::max(0, std::max(H - kNavigationBarHeight, height()) - otherTop));
    const int otherHeight = groupHeight(int(m_otherButtons.size()));
    const QPointer<TagsEditView> guard = this;
    // The scroll content is resized only when the move ends, and then the rows in range are
    // filled.
    const auto done = [guard, W, otherHeight](bool) {
        if (!guard)
            return;
        guard->m_otherContentView->resize(W, otherHeight);
        guard->m_otherScrollView->setContentFrame(guard->m_otherContentView, QRectF(0, 0, W, otherHeight));
        guard->m_otherScrollView->setContentSize(QSizeF(W, otherHeight));
        guard->makeVisibleOtherButtons();
    };
    // Without animation the frames are set at once and done runs directly.
    if (!animated) {
        m_collectedView->setGeometry(collected);
        m_otherTitleLabel->setGeometry(title);
        m_otherScrollView->setGeometry(other);
        done(true);
        return;
    }
    Animation::animate(kMoveMs, 0, Animation::EaseInOut,
                       {Animation::geometry(m_collectedView, collected),
                        Animation::geometry(m_otherTitleLabel, title),
                        Animation::geometry(m_otherScrollView, other)},
                       done, this);
}

void TagsEditView::moveButton(QWidget *widget, const QRect &frame, bool animated)
{
    if (!animated) {
        widget->setGeometry(frame);
        return;
    }
    // Animated moves take kMoveMs with ease in and out.
    Animation::animate(kMoveMs, 0, Animation::EaseInOut, {Animation::geometry(widget, frame)}, {}, this);
}

Button *TagsEditView::currentCollectedButton() const
{
    const int f = int(m_uneditButtons.size());
    // Indexes past the fixed entries map to subscribed buttons; a fixed index gives null.
    const int i = m_currentSelectedIndex - f;
    return i >= 0 && i < m_collectedButtons.size() ? m_collectedButtons.at(i) : nullptr;
}

// Changes selection from code without notifying the delegate, unlike onSelectedIndex.
void TagsEditView::setSelectedIndex(int index)
{
    if (Button *current = currentCollectedButton())
        current->setSelected(false);
    m_currentSelectedIndex = index;
    if (Button *current = currentCollectedButton())
        current->setSelected(true);
    if (m_segmentedControl)
        m_segmentedControl->setSelectedIndex(index, true);
}

void TagsEditView::onSelectedIndex(int index, JVSegmentedControl *)
{
    // Without a delegate a tap on the strip changes nothing here.
    if (!m_delegate)
        return;
    if (Button *current = currentCollectedButton())
        current->setSelected(false);
    m_currentSelectedIndex = index;
    if (Button *current = currentCollectedButton())
        current->setSelected(true);
    m_delegate->onSelectedIndex(index, this);
}

void TagsEditView::setEditTagsViewShow(bool show)
{
    // The delegate, taken as a view controller, supplies the navigation bar; the clean button
    // covers that bar so a tap there closes the panel through arrowsButtonAction.
    auto *host = dynamic_cast<ViewController *>(m_delegate);
    NavigationController *navigation = host ? host->navigationController() : nullptr;
    if (show) {
        if (navigation && m_cleanButton) {
            QWidget *bar = navigation->navigationBar();
            m_cleanButton->setParent(bar);
            m_cleanButton->setGeometry(0, 0, screenWidth(), bar->height());
            m_cleanButton->show();
            m_cleanButton->raise();
        }
        // Opening always starts outside edit mode.
        m_editTagsButton->setSelected(false);
        m_otherTitleLabel->show();
        m_otherScrollView->show();
        // The gradient is hidden while the panel is open.
        m_translucentImageView->hide();
    } else {
        if (m_cleanButton) {
            m_cleanButton->hide();
            m_cleanButton->setParent(nullptr);
        }
        m_translucentImageView->show();
        m_otherScrollView->show();
        m_otherTitleLabel->show();
    }
}

void TagsEditView::arrowsButtonAction()
{
    // Taps during the open or close animation are ignored.
    if (m_animating)
        return;
    // The first open removes the red dot and stores the current version, so the dot stays away
    // until a newer version is bound.
    if (m_redPoint) {
        delete m_redPoint;
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setValue(kTagsVersionKey, qlonglong(m_tagsVersion));
        defaults.synchronize();
    }
    m_open = !m_open;
    m_arrowsButton->setSelected(m_open);
    m_animating = true;
    // The view ignores the mouse until finished runs at the end of the animation.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    const QPointer<TagsEditView> guard = this;
    const auto finished = [guard](bool) {
        if (!guard)
            return;
        guard->m_animating = false;
        guard->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    };
    const int W = screenWidth();
    if (m_open) {
        setEditTagsViewShow(true);
        m_collectedView->show();
        m_editTagsButton->show();
        raise();
        QWidget *host = parentWidget();
        // Open height reaches the parent's bottom from this view's y, or the screen minus the
        // navigation bar when there is no parent.
        const int openHeight =
            host ? host->height() - y() : Window::screenSize().height() - kNavigationBarHeight;
        // The panel grows while the strip fades out, and the arrow turns to −180 alongside.
        Animation::animate(kOpenMs, 0, Animation::EaseInOut,
                           {Animation::geometry(this, QRect(x(), y(), W, openHeight)),
                            Animation::opacity(m_segmentedControl, 0)},
                           finished, this);
        turnArrow(-180);
        return;
    }
    setEditTagsViewShow(false);
    // Closing leaves edit mode first.
    if (isEditing())
        setEditState(false);
    const QStringList stored = keysOf(cleanEntries(UserDefaults::standard().value(kCollectedTagsKey)));
    // Writes and rebuilds the strip only when the key order differs; example: stored [A, B] and
    // current [B, A] count as a change.
    if (keysOf(m_collectedTags) != stored) {
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setValue(kCollectedTagsKey, m_collectedTags);
        defaults.synchronize();
        makeSegmentedControlWithItems(segmentedItems());
    }
    if (m_hideTapHandler)
        m_hideTapHandler(this);
    // The hide handler may delete this view, so nothing runs after it unless the guard still
    // holds.
    if (!guard)
        return;
    Animation::animate(
        kOpenMs, 0, Animation::EaseInOut,
        {Animation::geometry(this, QRect(x(), y(), W, kBarHeight)),
         Animation::opacity(m_segmentedControl, 1)},
        [guard, finished](bool done) {
            finished(done);
            if (guard) {
                guard->m_collectedView->hide();
                guard->m_editTagsButton->hide();
            }
        },
        this);
    turnArrow(0);
}

void TagsEditView::turnArrow(qreal degrees)
{
    // Starts from the current angle, so a reversal mid-turn continues from where the arrow is.
    const qreal from = m_arrowsRotation;
    Animation::animate(
        kOpenMs, 0, Animation::EaseInOut,
        [this, from, degrees](qreal progress) { setArrowsRotation(from + (degrees - from) * progress); }, {},
        this);
}

void TagsEditView::setArrowsRotation(qreal degrees)
{
    m_arrowsRotation = degrees;
    // The canvas is sized in points: the arrow's pixel size divided by its device ratio.
    QPixmap turned = canvas(m_arrowsImage.width() / m_arrowsImage.devicePixelRatio(),
                            m_arrowsImage.height() / m_arrowsImage.devicePixelRatio());
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Rotates about the image centre so the arrow turns in place.
    const QPointF centre = QRectF(QPointF(0, 0), turned.deviceIndependentSize()).center();
    painter.translate(centre);
    painter.rotate(degrees);
    painter.translate(-centre);
    painter.drawPixmap(0, 0, m_arrowsImage);
    painter.end();
    m_arrowsButton->setImage(QIcon(turned));
}

void TagsEditView::editTagsButtonAction()
{
    setEditState(!m_editTagsButton->isSelected());
}

void TagsEditView::showCloseBadges(bool shown)
{
    for (Button *button : std::as_const(m_collectedButtons)) {
        // Subscribed buttons get the close image on their badges; other buttons' badges are
        // hidden, skipping slots not created yet.
        if (auto *badge = button->findChild<Button *>(QStringLiteral("closeBadge"))) {
            badge->setImage(shown ? QIcon(m_closeImage) : QIcon());
            badge->setVisible(shown);
            badge->raise();
        }
    }
    for (Button *button : std::as_const(m_otherButtons)) {
        if (auto *badge = button ? button->findChild<Button *>(QStringLiteral("closeBadge")) : nullptr)
            badge->hide();
    }
}

void TagsEditView::setEditState(bool editing)
{
    m_editTagsButton->setSelected(editing);
    // The other grid and its title are hidden during editing, so nothing can be added then.
    m_otherScrollView->setHidden(editing);
    m_otherTitleLabel->setHidden(editing);
    for (Button *button : std::as_const(m_uneditButtons))
        button->setTitleColor(editing ? QColor(Qt::lightGray) : kTint, Button::Selected);
    showCloseBadges(editing);
}

void TagsEditView::buttonAction(Button *button)
{
    const int f = int(m_uneditButtons.size());
    // Tapping a fixed button selects it and closes the panel.
    if (const qsizetype fixed = m_uneditButtons.indexOf(button); fixed >= 0) {
        if (Button *current = currentCollectedButton())
            current->setSelected(false);
        m_currentSelectedIndex = int(fixed);
        arrowsButtonAction();
        return;
    }
    if (const qsizetype subscribed = m_collectedButtons.indexOf(button); subscribed >= 0) {
        // While editing, a tap on a subscribed button does nothing; only its badge acts.
        if (isEditing())
            return;
        if (Button *current = currentCollectedButton())
            current->setSelected(false);
        m_currentSelectedIndex = f + int(subscribed);
        button->setSelected(true);
        arrowsButtonAction();
        return;
    }
    if (m_otherButtons.contains(button))
        addTag(button);
}

void TagsEditView::addTag(Button *button)
{
    const qsizetype k = m_otherButtons.indexOf(button);
    if (k < 0)
        return;
    // A full strip shows a HUD, and nothing moves.
    if (m_uneditButtons.size() + m_collectedButtons.size() >= kMaximumTags) {
        QXCommon::showHUDAddedTo(Window::current(), QStringLiteral("已经添加满了"), true, 1.0);
        return;
    }
    const int W = screenWidth();
    const int f = int(m_uneditButtons.size());
    m_otherButtons.removeAt(k);
    m_collectedButtons << button;
    // The entry moves from the other list to the end of the subscribed list, keeping entries
    // aligned with buttons.
    m_collectedTags << m_otherTags.takeAt(k);
    // The other grid loses one slot, so its last placeholder is reused; it may be null because
    // those are created lazily.
    ImageView *placeholder = m_otherImages.takeLast();
    if (!placeholder)
        placeholder = makePlaceholder(m_collectedView);
    m_collectedImages << placeholder;
    // The slot after the fixed buttons and every earlier subscribed one.
    const int slot = f + int(m_collectedButtons.size()) - 1;
    button->setParent(m_collectedView);
    button->setGeometry(slotFrame(slot, W));
    button->show();
    placeholder->setParent(m_collectedView);
    placeholder->setGeometry(slotFrame(slot, W));
    placeholder->show();
    placeholder->lower();
    // Other buttons after the removed one slide back one slot; rows not created yet are skipped.
    for (int i = int(k); i < m_otherButtons.size(); ++i)
        if (Button *other = m_otherButtons.at(i))
            moveButton(other, slotFrame(i, W), true);
    makeVisibleOtherButtons();
    resetTagsViewHeightWithAnimated(true);
}

void TagsEditView::removeTag(Button *closeBadge)
{
    // The badge's parent widget is the subscribed button it belongs to.
    auto *button = qobject_cast<Button *>(closeBadge ? closeBadge->parentWidget() : nullptr);
    const qsizetype index = m_collectedButtons.indexOf(button);
    // Removal happens only in edit mode and only for subscribed buttons.
    if (!isEditing() || index < 0)
        return;
    // The strip keeps one channel at least: the news tab has a page for each of its channels.
    if (m_uneditButtons.isEmpty() && m_collectedButtons.size() == 1)
        return;
    closeBadge->setImage(QIcon());
    closeBadge->hide();
    Button *current = currentCollectedButton();
    const int W = screenWidth();
    const int f = int(m_uneditButtons.size());
    m_collectedButtons.removeAt(index);
    m_otherButtons << button;
    m_otherTags << m_collectedTags.takeAt(index);
    ImageView *placeholder = m_collectedImages.takeLast();
    m_otherImages << placeholder;
    if (current) {
        // Removing the selected channel moves the selection to 0. Otherwise it is recomputed: with
        // 2 fixed entries and subscribed [A, B, C], removing A while C is selected moves the index
        // from 4 to 3.
        m_currentSelectedIndex = current == button ? 0 : f + int(m_collectedButtons.indexOf(current));
        if (m_segmentedControl)
            m_segmentedControl->setSelectedIndex(m_currentSelectedIndex, true);
    }
    button->setSelected(false);
    // The button goes to the end of the other grid.
    const int slot = int(m_otherButtons.size()) - 1;
    button->setParent(m_otherContentView);
    button->setGeometry(slotFrame(slot, W));
    button->show();
    placeholder->setParent(m_otherContentView);
    placeholder->setGeometry(slotFrame(slot, W));
    placeholder->show();
    placeholder->lower();
    // The remaining subscribed buttons slide up to close the gap.
    for (int i = 0; i < m_collectedButtons.size(); ++i)
        moveButton(m_collectedButtons.at(i), slotFrame(f + i, W), true);
    resetTagsViewHeightWithAnimated(true);
}

int TagsEditView::indexOfPoint(const QPointF &point, Button *button) const
{
    // Slots, not the buttons' frames: a button sliding to its slot is taken where it comes to rest,
    // so its passing frame never draws the dragged button back.
    const int W = screenWidth();
    const int f = int(m_uneditButtons.size());
    for (int i = 0; i < m_collectedButtons.size(); ++i) {
        // Gives the position among subscribed buttons, not a strip index, of the slot under the
        // point.
        if (m_collectedButtons.at(i) != button && QRectF(slotFrame(f + i, W)).contains(point))
            return i;
    }
    return -1;
}

void TagsEditView::buttonLongPressed(Button *button, PressState state, const QPointF &position)
{
    // Without edit mode only the start of a press acts, and it switches edit mode on.
    if (!isEditing()) {
        if (state != PressState::Began)
            return;
        // The press that turns editing on also picks a subscribed button up, from this very press.
        setEditState(true);
    }
    // Only subscribed buttons can be dragged.
    const qsizetype index = m_collectedButtons.indexOf(button);
    if (index < 0)
        return;
    const int W = screenWidth();
    const int f = int(m_uneditButtons.size());
    // The position arrives in this view's coordinates and is mapped into the grid's.
    const QPointF point = m_collectedView->mapFrom(this, position.toPoint());
    // The lifted frame is the slot scaled by kDragScale.
    const QRect lifted = Animation::scaledFrame(slotFrame(f + int(index), W), kDragScale);
    switch (state) {
    case PressState::Began:
        m_pressPoint = point;
        m_startCenter = QRectF(slotFrame(f + int(index), W)).center();
        button->raise();
        Animation::animate(kMoveMs, 0, Animation::EaseInOut,
                           {Animation::geometry(button, lifted), Animation::opacity(button, kDragOpacity)},
                           {}, this);
        return;
    case PressState::Changed: {
        Animation::stopAll(button); // lifted at once when the finger moves before the lift ends
        // The centre follows the finger: start centre plus the distance moved since the press.
        const QPointF center = m_startCenter + (point - m_pressPoint);
        QRect frame = lifted;
        frame.moveCenter(center.toPoint());
        button->setGeometry(frame);
        const int target = indexOfPoint(center, button);
        if (target < 0)
            return;
        Button *current = currentCollectedButton();
        // Buttons and entries move together so they stay aligned; index is recomputed from the
        // list on each move, so a later move starts from the new place.
        m_collectedButtons.move(index, target);
        m_collectedTags.move(index, target);
        if (current)
            m_currentSelectedIndex = f + int(m_collectedButtons.indexOf(current));
        // Every other subscribed button slides to its slot, while the dragged one stays under the
        // finger.
        for (int i = 0; i < m_collectedButtons.size(); ++i)
            if (m_collectedButtons.at(i) != button)
                moveButton(m_collectedButtons.at(i), slotFrame(f + i, W), true);
        return;
    }
    case PressState::Ended:
        Animation::stopAll(button);
        // On release the dragged button settles into its current slot and returns to full opacity.
        Animation::animate(
            kMoveMs, 0, Animation::EaseInOut,
            {Animation::geometry(button, slotFrame(f + int(index), W)), Animation::opacity(button, 1)}, {},
            this);
        return;
    }
}

bool TagsEditView::eventFilter(QObject *watched, QEvent *event)
{
    // The overlay runs from transparent to the bar colour, left to right.
    if (watched == m_translucentImageView && event->type() == QEvent::Paint) {
        QPainter painter(m_translucentImageView);
        QLinearGradient gradient(0, 0, m_translucentImageView->width(), 0);
        gradient.setColorAt(0, QColor(246, 246, 246, 0));
        gradient.setColorAt(1, kBarColour);
        painter.fillRect(m_translucentImageView->rect(), gradient);
        return true;
    }
    const QEvent::Type type = event->type();
    // Only mouse events on buttons from the three groups are handled; everything else passes
    // through.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto *button = qobject_cast<Button *>(watched);
    if (!button || !(m_uneditButtons.contains(button) || m_collectedButtons.contains(button) ||
                     m_otherButtons.contains(button)))
        return QWidget::eventFilter(watched, event);
    // The long press: held still for 0.5 s, then followed until release.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const QPointF position = button->mapTo(this, static_cast<QMouseEvent *>(event)->position().toPoint());
        Scheduler::cancel(m_longPressTimer);
        const QPointer<Button> pressed = button;
        // The drag begins only if the button is still held down when the 500 ms timer fires.
        m_longPressTimer = Scheduler::after(
            kLongPressMs,
            [this, pressed, position] {
                m_longPressTimer = 0;
                if (!pressed || !pressed->isDown())
                    return;
                m_pressedButton = pressed;
                pressed->setDown(false); // the press is now a drag, not a tap
                buttonLongPressed(pressed, PressState::Began, position);
            },
            this);
        break;
    }
    case QEvent::MouseMove:
        // Moves are taken over only after the long press has begun.
        if (m_pressedButton == button) {
            buttonLongPressed(button, PressState::Changed,
                              button->mapTo(this, static_cast<QMouseEvent *>(event)->position().toPoint()));
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // A release before the timer cancels it, so a short press stays a tap.
        Scheduler::cancel(m_longPressTimer);
        m_longPressTimer = 0;
        if (m_pressedButton == button) {
            m_pressedButton = nullptr;
            buttonLongPressed(button, PressState::Ended,
                              button->mapTo(this, static_cast<QMouseEvent *>(event)->position().toPoint()));
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QPixmap TagsEditView::buttonImageWithColor(const QColor &color, bool isXuXian)
{
    QPixmap pixmap = canvas(kSlotWidth, kSlotHeight);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1);
    // The dashed outline used for placeholders: 7 on, 4 off, in units of the pen width.
    if (isXuXian)
        pen.setDashPattern({7, 4});
    painter.setPen(pen);
    QPainterPath path;
    // A pill outline: the top edge from 14 to 55, a 28-point semicircle on the right, the bottom
    // edge back, and a semicircle on the left.
    path.moveTo(14, 1);
    path.lineTo(55, 1);
    path.arcTo(QRectF(41, 1, 28, 28), 90, -180);
    path.lineTo(15, 29);
    path.arcTo(QRectF(1, 1, 28, 28), 270, -180);
    painter.drawPath(path);
    return pixmap;
}

QPixmap TagsEditView::closeImageWithBackgroundColor(const QColor &color)
{
    QPixmap pixmap = canvas(14, 14);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // A 14-point grey circle with a white X across it.
    painter.drawEllipse(QPointF(7, 7), 7, 7);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawLine(QPointF(3, 3), QPointF(11, 11));
    painter.drawLine(QPointF(11, 3), QPointF(3, 11));
    return pixmap;
}

QPixmap TagsEditView::arrowsImageWithBackgroundColor(const QColor &)
{
    QPixmap pixmap = canvas(44, 40);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::gray, 1.5));
    // A downward V between x 15 and 29; turning it by −180 points it up.
    painter.drawPolyline(QPolygonF({QPointF(15, 19), QPointF(22, 25), QPointF(29, 19)}));
    return pixmap;
}
