#pragma once

#include "Common/LineSpacedLabel.h"
#include "UI/Button.h"
#include "UI/ViewController.h"

#include <QPointer>

// The check-in invitation card for the shared LOLWindow: a title (plain text, lines 5 pt apart,
// centred) over a check-in button, which presents the login screen and hides the window, and a
// cancel button, which hides the window. Both buttons have corners of radius 3. Registered as
// "Main"/"QianDaoAlertView"; its view is the card. Nothing in the client shows it; the screenshot
// tour's kit screen does.
//
// Bind data: {"title": text}.
class QianDaoAlertView : public ViewController
{
    Q_OBJECT
public:
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 160;
    static constexpr qreal kTitleLineSpacing = 5;

    QianDaoAlertView();

    void bindData(const QVariantMap &data) override;
    void qiandao();
    void cancel();

    LineSpacedLabel *titleLabel() const { return m_titleLabel; }
    Button *qianDaoBtn() const { return m_qianDaoBtn; }
    Button *cancelBtn() const { return m_cancelBtn; }

protected:
    QWidget *loadView() override;

private:
    QPointer<LineSpacedLabel> m_titleLabel;
    QPointer<Button> m_qianDaoBtn;
    QPointer<Button> m_cancelBtn;
};
