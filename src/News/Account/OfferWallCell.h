#pragma once

#include "Account/QianDaoSuccessAlertView.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TableViewCell.h"

#include <QPointer>
#include <QVariant>

#include <functional>

// A task row of the earn-points screen (80 pt high): the task's icon, title, short text, steps and
// reward ("奖励: 50积分", the number and "积分" in orange), and the achieve button, which calls the
// tap handler with the row. The rows of each wall (WAPSCell, YouMiCell, MoPanCell) fill it from their
// wall's task keys. Every text is shown as plain text.
class OfferWallCell : public TableViewCell
{
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 80;

    using TapHandler = std::function<void(OfferWallCell *cell)>;

    explicit OfferWallCell(const QString &reuseIdentifier);

    ImageView *iconImageV() const { return m_iconImageV; }
    Label *titleLabel() const { return m_titleLabel; }
    Label *shortTextLabel() const { return m_shortTextLabel; }
    Label *shortStepsLabel() const { return m_shortStepsLabel; }
    RewardTitleLabel *pointsLabel() const { return m_pointsLabel; }
    Button *achieveBtn() const { return m_achieveBtn; }

    TapHandler tapHandler() const { return m_tapHandler; }
    void setTapHandler(TapHandler handler) { m_tapHandler = std::move(handler); }

    // The achieve button's action: calls the tap handler with this row, when one is set.
    void archieveBtnAction();

    // "奖励: <reward>积分", the reward rounded to a whole number as printf's "%.0f" does.
    static QString rewardText(double reward);
    // A reward as printf's "%.0f" writes it (2.5 gives "2", 3.5 gives "4").
    static QString wholeNumber(double value);
    // A task text as it is: a text, a number as its decimal digits, anything missing as the empty text.
    static QString text(const QVariant &value);
    // A percent-escaped task text (UTF-8) with its escapes replaced ("%3Cb%3E" gives "<b>").
    static QString unescaped(const QVariant &value);

protected:
    void setReward(double reward);
    void layoutSubviews() override;

private:
    TapHandler m_tapHandler;
    QPointer<ImageView> m_iconImageV;
    QPointer<Label> m_titleLabel;
    QPointer<Label> m_shortTextLabel;
    QPointer<Label> m_shortStepsLabel;
    QPointer<RewardTitleLabel> m_pointsLabel;
    QPointer<Button> m_achieveBtn;
};
