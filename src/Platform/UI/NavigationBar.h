#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>

class Button;
class Label;
class NavigationItem;

// The bar at the top of a navigation stack. It is kTotalHeight (64) px tall: its background reaches up
// under the 20 px status bar area of the window, and its items sit in the kHeight (44) px below that.
// It shows the top screen's navigation item: the title (or title view) centred, the left items (or,
// without them, a back button titled after the previous screen's back item), and the right items.
//
// New bars copy NavigationBar::appearance(), the application-wide look; each bar can then be changed.
class NavigationBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 44;
    static constexpr int kTotalHeight = 64;

    struct Appearance
    {
        QColor barTintColor;                    // invalid: the platform's light grey
        QColor tintColor = QColor(0, 122, 255); // bar items and the back button
        QColor titleColor = Qt::black;
        QFont titleFont;           // default: bold 17 px
        bool shadowHidden = false; // the hairline under the bar
    };
    static Appearance &appearance();

    explicit NavigationBar(QWidget *parent = nullptr);
    ~NavigationBar() override;

    QColor barTintColor() const { return m_look.barTintColor; }
    void setBarTintColor(const QColor &color);
    QColor tintColor() const { return m_look.tintColor; }
    void setTintColor(const QColor &color);
    QColor titleColor() const { return m_look.titleColor; }
    void setTitleColor(const QColor &color);
    QFont titleFont() const { return m_look.titleFont; }
    void setTitleFont(const QFont &font);
    bool isShadowHidden() const { return m_look.shadowHidden; }
    void setShadowHidden(bool hidden);
    // A translucent bar lets what lies behind it show through a little. Screens lie under the bar only
    // while it is translucent and has a background image (see extendsContentUnder()).
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent);
    // A picture drawn over the whole bar in place of the bar colour (a null image: the colour).
    QImage backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const QImage &image);
    // Whether the screens' views reach up under the bar: a translucent bar with a background image
    // (a clear image lets full-screen content show through the bar).
    bool extendsContentUnder() const { return m_translucent && !m_backgroundImage.isNull(); }
    // The colour the background is drawn in.
    QColor backgroundColor() const;

    // What the bar shows; previous is the item of the screen below the top one (nullptr at the root).
    void setItems(NavigationItem *top, NavigationItem *previous);
    NavigationItem *topItem() const { return m_top; }

    QString title() const;
    // The label that shows the title (hidden while a title view stands in its place).
    Label *titleLabel() const { return m_titleLabel; }
    bool isBackButtonShown() const;
    QString backButtonTitle() const;
    Button *backButton() const { return m_backButton; }
    // The views standing for the left and right items, in the order of the items.
    QList<QWidget *> leftItemViews() const;
    QList<QWidget *> rightItemViews() const;

signals:
    void backButtonClicked();
    // extendsContentUnder() may have changed.
    void contentExtentChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void relayout();
    void detachCustomViews();
    QWidget *viewForItem(class BarButtonItem *item);
    void updateBackButton();

    Appearance m_look;
    bool m_translucent = true;
    QImage m_backgroundImage;
    QPointer<NavigationItem> m_top;
    QPointer<NavigationItem> m_previous;
    Button *m_backButton = nullptr;
    Label *m_titleLabel = nullptr;
    QPointer<QWidget> m_titleView;
    QList<QPointer<QWidget>> m_leftViews;
    QList<QPointer<QWidget>> m_rightViews;
    QList<QPointer<QWidget>> m_customViews;
};
