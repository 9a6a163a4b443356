#pragma once

#include "UI/TableViewCell.h"

#include <QList>
#include <QVariantMap>

class ImageView;
class Label;

// The news row of picture items ("showtype" 1): the title and the view count over a strip of three
// pictures. The list gives rows of 118, 134 or 144 pt by width class.
class NewsPicCell : public TableViewCell
{
    Q_OBJECT
public:
    static constexpr int kPictureCount = 3;
    static constexpr qreal kPictureGap = 5;

    explicit NewsPicCell(const QString &reuseIdentifier = QStringLiteral("NewsPicCell"),
                         QWidget *parent = nullptr);

    void bindData(const QVariantMap &data);
    void setRead(bool read);

    Label *newsTitleLabel() const { return m_newsTitleLabel; }
    Label *clickLabel() const { return m_clickLabel; }
    const QList<ImageView *> &cellImages() const { return m_cellImages; }
    qreal imageHeight() const { return m_imageHeight; }

    void prepareForReuse() override;

protected:
    void awakeFromNib();
    void layoutSubviews() override;

private:
    Label *m_newsTitleLabel = nullptr;
    Label *m_clickLabel = nullptr;
    QList<ImageView *> m_cellImages;
    qreal m_imageHeight = 0;
    qreal m_top = 0;
};
