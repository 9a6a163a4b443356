#pragma once

#include "UI/CollectionViewCell.h"

#include <QVariantMap>

#include <functional>

class Button;
class ImageView;

// A cell of the save grid: one album picture with a mark in its top right corner. A tap on the mark
// of a loaded picture flips it (springing in when marked) and tells the screen through the block.
class CosCollectionCell : public CollectionViewCell
{
    Q_OBJECT
public:
    using SelectedBlock = std::function<void(CosCollectionCell *cell)>;
    static constexpr int kFadeInMs = 200;
    static constexpr int kSpringMs = 1500;
    static constexpr qreal kSpringDamping = 0.2;
    static constexpr qreal kMarkStartScale = 0.8;

    explicit CosCollectionCell(QWidget *parent = nullptr);

    ImageView *photoImageV() const { return m_photoImageV; }
    ImageView *isSelectedImageV() const { return m_isSelectedImageV; }
    Button *isSelectedButton() const { return m_isSelectedButton; }
    QString picUrl() const { return m_picUrl; }
    bool isMarked() const { return m_isSelected; }
    // The mark's picture: "bbs_photo_on" or "bbs_photo_off".
    QString markImageName() const { return m_markImageName; }

    // "pic": the picture's address; "isSelected": whether it starts marked.
    void bindData(const QVariantMap &data);
    void setSelectedBlock(SelectedBlock block) { m_setSelectedBlock = std::move(block); }
    void setIsSelected(bool selected, bool animate);
    // The mark's tap: nothing while the picture has not loaded.
    void buttonAction();
    void prepareForReuse() override;

private:
    void showMark(const QString &name);

    ImageView *m_photoImageV;
    ImageView *m_isSelectedImageV;
    Button *m_isSelectedButton;
    QString m_picUrl;
    bool m_isSelected = false;
    QString m_markImageName;
    QRect m_markFrame;
    SelectedBlock m_setSelectedBlock;
};
