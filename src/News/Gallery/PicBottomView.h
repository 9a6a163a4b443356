#pragma once

#include <QWidget>

class Button;
class Label;
class QLabel;

// The bottom bar of the picture-set pager: the set's title, the position ("3/12", the current number
// bold) and the picture's caption over a gradient from clear to black, with buttons to share and to
// save the picture (the favourite button is made but stays hidden). Three layouts: one for screens
// 375 wide, one for 414 wide, one for any other width. The caption keeps above the buttons: a longer
// one shows the lines that fit there, the last cut off with "…".
class PicBottomView : public QWidget
{
    Q_OBJECT
public:
    enum class Variant { Narrow, Medium, Wide }; // any other width, 375, 414

    static Variant variantForWidth(int screenWidth);
    explicit PicBottomView(int screenWidth, QWidget *parent = nullptr);

    Variant variant() const { return m_variant; }
    Label *titleTextLabel() const { return m_titleTextLabel; }
    // Rich text made of two numbers only (nothing from outside reaches it as markup).
    QLabel *progressLabel() const { return m_progressLabel; }
    Label *descriptionLabel() const { return m_descriptionLabel; }
    Button *downloadButton() const { return m_downloadButton; }
    Button *collectButton() const { return m_collectButton; }
    Button *shareButton() const { return m_shareButton; }

    // "current/count" with the current number in the bold system font of 22.
    void setProgress(qsizetype current, qsizetype count);
    // The caption's room: from its top (y 36) down to a few pixels above the buttons.
    int descriptionMaxHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Variant m_variant;
    Label *m_titleTextLabel;
    QLabel *m_progressLabel;
    Label *m_descriptionLabel;
    Button *m_downloadButton;
    Button *m_collectButton;
    Button *m_shareButton;
};
