#pragma once

#include "UI/CollectionViewCell.h"

#include <functional>

class Button;
class ImageView;

// A picture of the photo grid: the thumbnail (aspect fill) and, in its upper right corner, the round
// mark that shows whether the picture is chosen. A tap on the mark's corner runs the selection block;
// a tap elsewhere selects the item (the preview).
class PhotoCollectionCell : public CollectionViewCell
{
    Q_OBJECT
public:
    using SelectedBlock = std::function<void(PhotoCollectionCell *)>;
    // Marking springs the mark in from this fraction of its size.
    static constexpr int kSpringMs = 1500;
    static constexpr qreal kSpringDamping = 0.2;
    static constexpr qreal kMarkStartScale = 0.8;

    explicit PhotoCollectionCell(QWidget *parent = nullptr);

    // The picture's thumbnail (loaded from the photo library), whether it is chosen, and the block a
    // tap on the mark runs.
    void bindData(const QString &asset, bool isSelected, SelectedBlock block);
    bool isMarked() const { return m_isSelected; }
    // With animate, marking springs the mark in.
    void setIsSelected(bool isSelected, bool animate);
    // The mark's action.
    void buttonAction();
    void prepareForReuse() override;

    QString asset() const { return m_asset; }
    ImageView *photoImageV() const { return m_photo; }
    ImageView *isSelectedImageV() const { return m_mark; }
    Button *isSelectedButton() const { return m_button; }

    // The mark pictures.
    static QPixmap markImage(bool on);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ImageView *m_photo = nullptr;
    ImageView *m_mark = nullptr;
    Button *m_button = nullptr;
    QRect m_markFrame;
    bool m_isSelected = false;
    SelectedBlock m_block;
    QString m_asset;
};
