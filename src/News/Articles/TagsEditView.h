#pragma once

#include "Common/JVSegmentedControl.h"

#include <QPixmap>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class Button;
class ImageView;
class Label;
class ScrollView;
class TagsEditView;

// Told which channel the user picked in the editor's strip.
class TagsEditViewDelegate
{
public:
    virtual ~TagsEditViewDelegate() = default;
    virtual void onSelectedIndex(int index, TagsEditView *tagsEditView) = 0;
};

// The channel strip with its fold-out editor. Closed, a 40-pt bar: the strip of the fixed and the
// subscribed channels and an arrow button. Opened, it covers its host below the navigation bar with
// three groups of channel buttons, four to a row: the fixed channels, the subscribed ones (removed with
// their close badge and reordered by dragging while editing) and the other channels (a tap subscribes,
// up to 20 fixed and subscribed channels). The subscriptions are stored under "collectedTags" when the
// editor closes with a changed list; a red dot on the arrow marks a channel list newer than the one
// stored under "tagsVersion", which the first opening stores.
//
// The strip holds at most 20 channels (the fixed ones first), as many as the editor lets a reader
// subscribe. The other channels can be any number: their buttons are made for the rows the reader
// scrolls to, so a long channel list costs what is on screen.
//
// Channel entries are kept whole but made property-list clean when bound (entries that are not
// dictionaries are dropped, null values removed), and two lists are the same when their "key"
// sequences are.
class TagsEditView : public QWidget, public JVSegmentedControlDelegate
{
    Q_OBJECT
public:
    enum class PressState { Began, Changed, Ended };
    static constexpr int kBarHeight = 40;
    static constexpr int kMaximumTags = 20;
    static constexpr int kSlotWidth = 70;
    static constexpr int kSlotHeight = 30;
    static constexpr int kMoveMs = 250;
    static constexpr int kOpenMs = 200;
    static constexpr qreal kDragScale = 1.2;
    static constexpr qreal kDragOpacity = 0.7;

    explicit TagsEditView(QWidget *parent = nullptr);
    ~TagsEditView() override;

    // {"tagsVersion": number, "uneditTags", "collectedTags", "otherTags": lists of entries,
    //  "hideTapHandler": a HideHandler in a QVariant}.
    using HideHandler = std::function<void(TagsEditView *)>;
    void bindData(const QVariantMap &data);

    int currentSelectedIndex() const { return m_currentSelectedIndex; }
    const QVariantList &uneditTags() const { return m_uneditTags; }
    const QVariantList &collectedTags() const { return m_collectedTags; }
    const QVariantList &otherTags() const { return m_otherTags; }
    int tagsVersion() const { return m_tagsVersion; }
    // The titles of the fixed channels, then those of the subscribed ones.
    QStringList segmentedItems() const;
    JVSegmentedControl *segmentedControl() const { return m_segmentedControl; }
    TagsEditViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(TagsEditViewDelegate *delegate) { m_delegate = delegate; }
    void setHideTapHandler(HideHandler handler) { m_hideTapHandler = std::move(handler); }

    Button *arrowsButton() const { return m_arrowsButton; }
    Button *editTagsButton() const { return m_editTagsButton; }
    QWidget *redPoint() const { return m_redPoint; }
    const QList<Button *> &uneditButtons() const { return m_uneditButtons; }
    const QList<Button *> &collectedButtons() const { return m_collectedButtons; }
    // One per other channel; null for a channel whose row has not been on screen yet.
    const QList<Button *> &otherButtons() const { return m_otherButtons; }
    QWidget *collectedView() const { return m_collectedView; }
    ScrollView *otherScrollView() const { return m_otherScrollView; }
    bool isOpen() const;
    bool isEditing() const;
    // The arrow's turn in degrees: 0 closed, -180 open, in between while it turns.
    qreal arrowsRotation() const { return m_arrowsRotation; }

    void setSelectedIndex(int index);
    void onSelectedIndex(int index, JVSegmentedControl *segmentedControl) override;
    void arrowsButtonAction();
    void editTagsButtonAction();
    void setEditState(bool editing);
    void buttonAction(Button *button);
    void addTag(Button *button);
    void removeTag(Button *closeBadge);
    // A long press on a channel button (position in the editor's coordinates): drags a subscribed
    // button from where the press began; a press that finds editing off turns it on first.
    void buttonLongPressed(Button *button, PressState state, const QPointF &position);
    // Index in collectedButtons of the first subscribed button but `button` whose slot holds the point
    // (collectedView's coordinates): where a button rests, or comes to rest when it is sliding there;
    // -1 when none does.
    int indexOfPoint(const QPointF &point, Button *button) const;

    // Slot i of a group on a screen of width w: four 70 x 30 buttons to a row with equal gaps.
    static QRect slotFrame(int index, int screenWidth);
    // Height of a group of n buttons.
    static int groupHeight(int count);
    // The entries made property-list clean: dictionaries only, without null values.
    static QVariantList cleanEntries(const QVariant &entries);
    // The "key" sequence of a list of entries.
    static QStringList keysOf(const QVariantList &entries);
    // Cuts the lists to what the strip holds: at most kMaximumTags fixed channels, then subscribed ones
    // up to kMaximumTags in all.
    static void limitToStrip(QVariantList &fixed, QVariantList &subscribed);

    static QPixmap buttonImageWithColor(const QColor &color, bool isXuXian);
    static QPixmap closeImageWithBackgroundColor(const QColor &color);
    static QPixmap arrowsImageWithBackgroundColor(const QColor &color);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void makeSegmentedControlWithItems(const QStringList &items);
    void makeAllButtons();
    // Makes the other channels' buttons and placeholders of the rows on screen that have none yet.
    void makeVisibleOtherButtons();
    // Turns the arrow to the angle in 0.2 s.
    void turnArrow(qreal degrees);
    void setArrowsRotation(qreal degrees);
    void resetTagsViewHeightWithAnimated(bool animated);
    void setEditTagsViewShow(bool show);
    Button *getButtonWithData(const QVariantMap &entry);
    ImageView *makePlaceholder(QWidget *parent);
    void layoutBar();
    void moveButton(QWidget *widget, const QRect &frame, bool animated);
    void showCloseBadges(bool shown);
    Button *currentCollectedButton() const;
    int screenWidth() const;

    int m_currentSelectedIndex = 0;
    QVariantList m_uneditTags;
    QVariantList m_collectedTags;
    QVariantList m_otherTags;
    TagsEditViewDelegate *m_delegate = nullptr;
    int m_tagsVersion = 0;
    HideHandler m_hideTapHandler;

    QPixmap m_closeImage;
    QPixmap m_buttonBackgroundImage;
    QPixmap m_xuXianImage;
    QPixmap m_arrowsImage;

    QWidget *m_segmentedControlBgView = nullptr;
    Label *m_addedTagsTitleLabel = nullptr;
    Button *m_editTagsButton = nullptr;
    Button *m_arrowsButton = nullptr;
    QWidget *m_collectedView = nullptr;
    Label *m_otherTitleLabel = nullptr;
    ScrollView *m_otherScrollView = nullptr;
    QWidget *m_otherContentView = nullptr;
    QPointer<QWidget> m_redPoint;
    QPointer<Button> m_cleanButton;
    QWidget *m_translucentImageView = nullptr;
    QPointer<JVSegmentedControl> m_segmentedControl;

    QList<Button *> m_uneditButtons;
    QList<Button *> m_collectedButtons;
    QList<Button *> m_otherButtons;
    QList<ImageView *> m_collectedImages;
    QList<ImageView *> m_otherImages;

    QPointF m_pressPoint;
    QPointF m_startCenter;
    QPointer<Button> m_pressedButton;
    quint64 m_longPressTimer = 0;
    bool m_animating = false;
    bool m_open = false;
    qreal m_arrowsRotation = 0;
};

Q_DECLARE_METATYPE(TagsEditView::HideHandler)
