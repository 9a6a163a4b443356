#pragma once

#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/ViewController.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

// The title of the points-reward card: plain text (never read as markup), one range of it drawn in
// its own colour, wrapped and centred.
class RewardTitleLabel : public QWidget
{
    Q_OBJECT
public:
    explicit RewardTitleLabel(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // The text; the characters from start, length long, take the range colour. A range that does
    // not lie inside the text colours nothing.
    void setText(const QString &text, qsizetype start, qsizetype length);
    qsizetype colouredStart() const { return m_start; }
    qsizetype colouredLength() const { return m_length; }
    QColor textColor() const { return m_color; }
    QColor rangeColor() const { return m_rangeColor; }
    void setColors(const QColor &textColor, const QColor &rangeColor);
    // Horizontal alignment of the lines (centred by default).
    void setAlignment(Qt::Alignment alignment);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    qsizetype m_start = 0;
    qsizetype m_length = 0;
    QColor m_color{40, 32, 73};
    QColor m_rangeColor{255, 59, 0};
    Qt::Alignment m_alignment = Qt::AlignHCenter;
};

// The points-reward card shown on the shared LOLWindow after a check-in or a share: the title with
// the number of points coloured, the subtitle, the balance ("已有积分: %ld积分", the session's,
// following it while the card is shown) and an OK button that hides the window (which removes the card).
// Registered as "Main"/"QianDaoSuccessAlertView"; its view is the card.
//
// Bind data: {"title": text, "subtitle": text}. The title's characters from index 11 up to 3 before
// its end are coloured (the number in "您已经成功签到,请收下%ld点积分"); a title shorter than 14
// characters is drawn uncoloured.
class QianDaoSuccessAlertView : public ViewController
{
    Q_OBJECT
public:
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 170;

    QianDaoSuccessAlertView();

    void bindData(const QVariantMap &data) override;
    void queRenBtnAction();

    RewardTitleLabel *getPotinsLabel() const { return m_getPotinsLabel; }
    Label *subtitleLabel() const { return m_subtitleLabel; }
    Label *currentPointLabel() const { return m_currentPointLabel; }
    Button *queRenBtn() const { return m_queRenBtn; }

protected:
    QWidget *loadView() override;

private:
    QPointer<RewardTitleLabel> m_getPotinsLabel;
    QPointer<Label> m_subtitleLabel;
    QPointer<Label> m_currentPointLabel;
    QPointer<Button> m_queRenBtn;
    QMetaObject::Connection m_followsPoints;
};
