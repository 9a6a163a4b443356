#pragma once

#include "NewsCell.h"

// The news row of specials: like NewsCell with a light title font, a tag in the item's own "color"
// (hexadecimal RGB; the orange box otherwise), no video mark and no view count.
class SpecialCell : public NewsCell
{
    Q_OBJECT
public:
    static const QColor kDefaultTagColor; // RGB(255,127,2)

    explicit SpecialCell(const QString &reuseIdentifier = QStringLiteral("SpecialCell"),
                         QWidget *parent = nullptr);

    void bindData(const QVariantMap &data) override;
    // The tag box's colour as bound.
    QColor tagColor() const;

protected:
    void awakeFromNib() override;
};
