#pragma once

#include "UI/TableViewCell.h"

#include <QVariantMap>

class ActivityIndicator;
class ImageView;
class Label;

// One album of a cosplay list: its picture at its own size, aligned to the top and clipped, over a
// light grey ground with a spinner while it loads, and the album's title under it.
class CosTableViewCell : public TableViewCell
{
    Q_OBJECT
public:
    static constexpr int kTitleHeight = 46;
    static constexpr int kFadeMs = 200;
    static const QColor kLoadingBackground; // RGB(242,242,242)

    explicit CosTableViewCell(QWidget *parent = nullptr);

    // An album row: "litpic" (picture address) and "title".
    void bindData(const QVariantMap &data);

    ImageView *imageV() const { return m_imageV; }
    Label *titleLabel() const { return m_titleLabel; }
    ActivityIndicator *loadingIndicator() const { return m_loadingIndicator; }

protected:
    void layoutSubviews() override;

private:
    ImageView *m_imageV = nullptr;
    Label *m_titleLabel = nullptr;
    ActivityIndicator *m_loadingIndicator = nullptr;
};
