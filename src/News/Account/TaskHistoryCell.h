#pragma once

#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TableViewCell.h"

#include <QPointer>
#include <QVariantMap>

// A row of the task history: the task's name, its time and the points it earned ("+%d积分").
class TaskHistoryCell : public TableViewCell
{
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 64;

    TaskHistoryCell();

    ImageView *imageV() const { return m_imageV; }
    Label *nameLabel() const { return m_nameLabel; }
    Label *timeLabel() const { return m_timeLabel; }
    Label *pointsLabel() const { return m_pointsLabel; }

    // The task record ("AD_Name", "CreateTime", "Integral").
    void bindData(const QVariantMap &data);

protected:
    void layoutSubviews() override;

private:
    QPointer<ImageView> m_imageV;
    QPointer<Label> m_nameLabel;
    QPointer<Label> m_timeLabel;
    QPointer<Label> m_pointsLabel;
};
