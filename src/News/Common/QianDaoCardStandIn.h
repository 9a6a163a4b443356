#pragma once

#include <QVariantMap>
#include <QWidget>

// Stands in for the points-reward card until the card screen "QianDaoSuccessAlertView" is registered
// in the storyboard "Main": a white card with the reward's title and subtitle and a button "确定"
// that closes the LOLWindow it is shown on.
class QianDaoCardStandIn : public QWidget
{
    Q_OBJECT
public:
    explicit QianDaoCardStandIn(const QVariantMap &data, QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
};
