/*
 * Builds a task-history row from a record map. The name and time are stacked on the left and the
 * earned points are right-aligned in orange; an image view is made but kept hidden. layoutSubviews
 * sizes the labels from the content width.
 */
#include "TaskHistoryCell.h"

#include "Foundation/Json.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

#include <QJsonValue>

TaskHistoryCell::TaskHistoryCell() : TableViewCell(Style::Default, QStringLiteral("TaskHistoryCell"))
{
    setSelectionStyle(SelectionStyle::None);
    QWidget *content = contentView();
    // Kept for the row's layout; no picture is shown in it.
    m_imageV = new ImageView(content);
    m_imageV->hide();
    m_nameLabel = new Label(content);
    m_nameLabel->setFontSize(16);
    m_nameLabel->setTextColor(QColor(21, 21, 21));
    m_timeLabel = new Label(content);
    m_timeLabel->setFontSize(12);
    m_timeLabel->setTextColor(QColor(96, 96, 96));
    m_pointsLabel = new Label(content);
    m_pointsLabel->setFontSize(16);
    m_pointsLabel->setTextColor(QColor(255, 60, 0));
    m_pointsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TaskHistoryCell::bindData(const QVariantMap &data)
{
    const auto value = [&data](const char *key) {
        return QJsonValue::fromVariant(data.value(QLatin1String(key)));
    };
    m_nameLabel->setText(Json::string(value("AD_Name")));
    m_timeLabel->setText(Json::string(value("CreateTime")));
    // An "Integral" of 5 shows as "+5积分".
    m_pointsLabel->setText(QStringLiteral("+%1积分").arg(Json::integer(value("Integral"))));
}

void TaskHistoryCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const int width = contentView()->width();
    // The name and time leave 130 pt for the points label (100 pt wide, 15 pt from the right); at
    // 375 pt they are 245 pt wide.
    m_nameLabel->setGeometry(15, 10, width - 130, 24);
    m_timeLabel->setGeometry(15, 36, width - 130, 18);
    // The points label spans the full 64 pt row height, so its vertical centring puts the number
    // in the row's middle.
    m_pointsLabel->setGeometry(width - 115, 0, 100, int(kRowHeight));
}
