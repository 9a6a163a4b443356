#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QIcon>

#include <functional>

// A button with a title, an image and a background image per state, drawn in this way:
// the background image stretched over the button, the image and the title side by side in the centre.
// A value not set for a state falls back to the selected state's (for selected combinations), then to
// the normal state's. Titles are plain text ("&" is drawn as is).
class Button : public QAbstractButton
{
    Q_OBJECT
public:
    // Custom: white titles by default, darkened images while pressed. System: titles in the tint colour,
    // faded while pressed.
    enum Type { Custom, System };
    enum StateFlag { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };
    Q_DECLARE_FLAGS(State, StateFlag)

    using Handler = std::function<void()>;

    explicit Button(QWidget *parent = nullptr);
    explicit Button(Type type, QWidget *parent = nullptr);

    Type type() const { return m_type; }

    void setTitle(const QString &title, State state = Normal);
    QString title(State state = Normal) const;
    void setTitleColor(const QColor &color, State state = Normal);
    QColor titleColor(State state = Normal) const;
    void setImage(const QIcon &image, State state = Normal);
    QIcon image(State state = Normal) const;
    void setBackgroundImage(const QIcon &image, State state = Normal);
    QIcon backgroundImage(State state = Normal) const;

    // What the button shows in its current state. A button that is off (not enabled) without a title,
    // colour or picture of its own for it is drawn dimmed.
    State currentState() const;
    // Whether a value (title, colours, pictures) is set for some state with the flag.
    bool hasOwnLook(StateFlag flag) const;
    QString currentTitle() const { return title(currentState()); }
    QColor currentTitleColor() const { return titleColor(currentState()); }
    // The current title as drawn at the button's size: cut in the middle with "…" when it does not fit
    // beside the image.
    QString displayedTitle() const;

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHighlighted() const { return isDown(); }

    QColor tintColor() const { return m_tintColor; }
    void setTintColor(const QColor &color);
    // The colour filled behind the background image; per state like the other values (a disabled
    // button without its own colour keeps the normal one).
    void setBackgroundColor(const QColor &color, State state = Normal);
    QColor backgroundColor(State state = Normal) const;
    QColor currentBackgroundColor() const { return backgroundColor(currentState()); }
    void setCornerRadius(qreal radius);
    // Places the content (the image, then the title) from the left edge plus the inset instead of
    // centring it; a negative inset centres it again (the default).
    void setContentLeftInset(int inset);
    int contentLeftInset() const { return m_contentLeftInset; }

    // Runs on a tap (touch up inside), before clicked() reaches other receivers connected later.
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    template <typename T> T lookup(const QHash<int, T> &values, State state) const;

    Type m_type = Custom;
    QHash<int, QString> m_titles;
    QHash<int, QColor> m_titleColors;
    QHash<int, QIcon> m_images;
    QHash<int, QIcon> m_backgrounds;
    bool m_selected = false;
    QColor m_tintColor = QColor(0, 122, 255);
    QHash<int, QColor> m_backgroundColors;
    qreal m_cornerRadius = 0;
    int m_contentLeftInset = -1;
    Handler m_handler;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Button::State)
