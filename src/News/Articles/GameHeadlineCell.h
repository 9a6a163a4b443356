#pragma once

#include "UI/TableViewCell.h"

#include <QFont>
#include <QVariantMap>

class ImageView;
class Label;
class LineSpacedLabel;

// The search result row: a long title over several lines (line spacing 8), a picture column on the
// right when the item has a picture, and the source with the time, or a headline tag with the source.
// heightForData() measures the title with the same function the row lays it out with, both within
// kTitleMaximumHeight.
class GameHeadlineCell : public TableViewCell
{
    Q_OBJECT
public:
    static constexpr qreal kTitleLineSpacing = 8;
    static constexpr qreal kMargin = 15;
    static constexpr qreal kTitleToSource = 10;
    static constexpr qreal kSourceHeight = 12;
    static constexpr qreal kPictureWidth = 100;
    static constexpr qreal kPictureHeight = 70;
    static constexpr qreal kMinimumHeightWithPicture = 100;
    // The long title is measured and shown within this height: a longer title ends its last line with
    // "…".
    static constexpr qreal kTitleMaximumHeight = 10000;

    explicit GameHeadlineCell(const QString &reuseIdentifier = QStringLiteral("GameHeadlineCell"),
                              QWidget *parent = nullptr);

    void bindData(const QVariantMap &data);
    void setRead(bool read);
    // The row height for an item at the current screen width.
    static qreal heightForData(const QVariantMap &data);
    // The same at a given screen width.
    static qreal heightForData(const QVariantMap &data, int screenWidth);

    // Whether the item has a picture ("litpic" present, not null, not empty).
    static bool hasPicture(const QVariantMap &data);
    // The long title's font for an item: light, 18 with a picture, 19 without.
    static QFont longTitleFont(const QVariantMap &data);
    // How many lines of the long title in that font fit within kTitleMaximumHeight.
    static int titleLineLimit(const QFont &font);

    ImageView *imageV() const { return m_imageV; }
    LineSpacedLabel *longTitleLabel() const { return m_longTitleLabel; }
    Label *publishTimeLabel() const { return m_publishTimeLabel; }
    Label *tagLabel() const { return m_tagLabel; }
    qreal tagLabelWidth() const { return m_tagLabelWidth; }
    qreal contentSpaceToImageView() const { return m_contentSpaceToImageView; }
    qreal imageViewWidth() const { return m_imageViewWidth; }

    void prepareForReuse() override;

protected:
    void awakeFromNib();
    void layoutSubviews() override;

private:
    // The width the long title is laid out in for a row of that width.
    static qreal titleWidth(qreal rowWidth, bool picture);

    ImageView *m_imageV = nullptr;
    LineSpacedLabel *m_longTitleLabel = nullptr;
    Label *m_publishTimeLabel = nullptr;
    Label *m_tagLabel = nullptr;
    qreal m_tagLabelWidth = 0;
    qreal m_contentSpaceToImageView = 15;
    qreal m_imageViewWidth = 100;
};
