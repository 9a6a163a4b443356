#pragma once

#include "Services/PhotoLibrary.h"
#include "UI/TableViewCell.h"

class ImageView;
class Label;

// A row of the album list: the album's poster picture, its name (bold 16 px) and its picture count
// "( n )" in grey. Names are shown as plain text.
class PhotoGroupCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit PhotoGroupCell(QWidget *parent = nullptr);

    void bindData(const PhotoLibrary::Group &group);

    ImageView *photoImageV() const { return m_photo; }
    Label *titleLabel() const { return m_title; }
    Label *countLabel() const { return m_count; }

protected:
    void layoutSubviews() override;

private:
    ImageView *m_photo = nullptr;
    Label *m_title = nullptr;
    Label *m_count = nullptr;
    QString m_poster; // the picture the poster shows, so a late thumbnail of another row is dropped
};
