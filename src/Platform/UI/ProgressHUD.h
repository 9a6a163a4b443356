#pragma once

#include <QPointer>
#include <QWidget>

class ActivityIndicator;
class Animation;
class Label;

// A rounded dark box in the middle of a view, with a spinner or a text. It covers the view (taps do
// not reach what lies beneath), fades in and out, and removes itself from the view once it has faded
// out (or at once when hidden without animation). A text shows at most kMaxTextLines lines, the last
// cut off with "…" when the text goes on; it is laid out when it is set or the view is resized, only
// as far as those lines need.
//
//   ProgressHUD *hud = ProgressHUD::showHUDAddedTo(view, true);
//   hud->setMode(ProgressHUD::Text);
//   hud->setText(QStringLiteral("数据错误"));
//   hud->hide(true, 1000);
class ProgressHUD : public QWidget
{
    Q_OBJECT
public:
    enum Mode { Indeterminate, Text };
    static constexpr int kFadeMs = 300;
    static constexpr int kMaxTextLines = 4;

    explicit ProgressHUD(QWidget *view);
    ~ProgressHUD() override;

    static ProgressHUD *showHUDAddedTo(QWidget *view, bool animated);
    // The HUDs on the view that are not hiding yet, oldest first.
    static QList<ProgressHUD *> HUDsForView(QWidget *view);
    // The newest of them, or nullptr.
    static ProgressHUD *HUDForView(QWidget *view);
    // Hides the newest HUD of the view; false when it has none.
    static bool hideHUDForView(QWidget *view, bool animated);
    // Hides every HUD of the view; returns how many were hidden.
    static int hideAllHUDsForView(QWidget *view, bool animated);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    QString text() const;
    void setText(const QString &text);

    void show(bool animated);
    void hide(bool animated);
    // Hides after the delay (a later call replaces an earlier delay).
    void hide(bool animated, qint64 delayMs);
    bool isHiding() const { return m_hiding; }
    // The rounded box in this widget's coordinates.
    QRect boxRect() const;

signals:
    // Emitted once the HUD has faded out, just before it removes itself.
    void wasHidden();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void relayout();
    // The size of the text's lines as the label shows them within maxWidth.
    QSize textSize(int maxWidth) const;
    void done();

    Mode m_mode = Indeterminate;
    ActivityIndicator *m_spinner = nullptr;
    Label *m_label = nullptr;
    bool m_hiding = false;
    quint64 m_hideTimer = 0;
    QPointer<Animation> m_fade;
    QRect m_box;
};
