#pragma once

#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>

#include <optional>

// The task card of the earn-points screen, shown on the shared JVPopWindow: the task's icon, title,
// short text, reward ("50积分"), its instructions under "任务说明:", and "立即获取", which opens the
// task's link in the browser. One card serves every showing (bound anew each time); the pop-up window
// removes its cards when it hides, and the next showing makes the card again. Taps on the card stay
// on the card.
class TaskView : public QWidget
{
    Q_OBJECT
public:
    enum AdSource { WAPS = 0, MoPan = 2 };

    // The card, (screen width - 20) x 250 pt before it is bound.
    static TaskView *sharedInstance();

    int adSource() const { return m_adSource; }
    QVariantMap data() const { return m_data; }
    ImageView *iconImageV() const { return m_iconImageV; }
    Label *titleLabel() const { return m_titleLabel; }
    Label *subtitleLabel() const { return m_subtitleLabel; }
    Label *pointsLabel() const { return m_pointsLabel; }
    Label *detailStepsLabel() const { return m_detailStepsLabel; }
    Button *closeBtn() const { return m_closeBtn; }
    Button *downloadBtn() const { return m_downloadBtn; }

    // Fills the card with a task of the wall (WAPS: escaped texts, "points" taken as a whole number;
    // MoPan: texts as they are, "score") and sizes it to its instructions. Another source changes no
    // text.
    void bindData(const QVariantMap &item, int adSource);
    // Opens the task's link ("click_url" of WAPS, "downloadUrl" of MoPan) with the link opener when it
    // is an http(s) link with a host; anything else does nothing. The card stays shown.
    void downloadApp();
    // Hides the pop-up window.
    void close();
    // The link "立即获取" would open, when it would open one.
    static std::optional<QUrl> taskLink(const QVariantMap &item, int adSource);

    // 40 x 40 pt at the screen's scale, transparent, a white cross from (14, 14) to (26, 26) and from
    // (14, 26) to (26, 14), 2 pt wide with round caps (the colour is not used).
    static QImage closeImageWithBackgroundColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TaskView();
    void makeViews();

    int m_adSource = -1;
    QVariantMap m_data;
    QPointer<ImageView> m_iconImageV;
    QPointer<Label> m_titleLabel;
    QPointer<Label> m_subtitleLabel;
    QPointer<Label> m_pointsLabel;
    QPointer<Label> m_detailStepsLabel;
    QPointer<Button> m_closeBtn;
    QPointer<Button> m_downloadBtn;
};
