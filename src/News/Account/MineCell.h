#pragma once

#include "UI/TableViewCell.h"

#include <QVariantMap>

class Label;

// A row of the mine tab with an icon and, over the icon's upper right corner, a red badge with a
// count of new messages.
class MineCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit MineCell(QWidget *parent = nullptr);

    // {"imageName": a picture of the resources, "badgeValue": a number}: the icon, and the badge with
    // the count (hidden for 0). The badge is 18 pt wide for one digit, 26 pt for two, 32 pt for three;
    // a longer text keeps the width it had.
    void bindData(const QVariantMap &data);

    // Made on the first bindData().
    Label *badgeLabel() const { return m_badgeLabel; }

    // The icon of a picture name ("mine_item_task" and the like).
    static QPixmap icon(const QString &imageName);

protected:
    void layoutSubviews() override;

private:
    Label *m_badgeLabel = nullptr;
};
