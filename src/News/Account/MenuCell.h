#pragma once

#include "UI/TableViewCell.h"

#include <QVariantMap>

// A menu row: an icon and a title in white on a clear background, without selection look.
class MenuCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit MenuCell(const QString &reuseIdentifier = QStringLiteral("MenuCell"), QWidget *parent = nullptr);

    // {"image": icon name of the resources, "title": text}; other types show nothing.
    void bindData(const QVariantMap &data);
};
