#pragma once

#include "UI/TableViewCell.h"

#include <QVariantMap>

class ActivityIndicator;
class ImageView;

// One picture of a cosplay album at the full width of the row, faded in when its load ends (with or
// without a picture), with a spinner while it loads.
class CosDetailImageCell : public TableViewCell
{
    Q_OBJECT
public:
    static constexpr int kFadeMs = 200;

    explicit CosDetailImageCell(QWidget *parent = nullptr);

    // A picture entry: "pic" (address) and "info" {"width", "height"}.
    void bindData(const QVariantMap &data);
    void prepareForReuse() override;

    ImageView *imageV() const { return m_imageV; }
    ActivityIndicator *loadingIndicator() const { return m_loadingIndicator; }

protected:
    void layoutSubviews() override;

private:
    ImageView *m_imageV = nullptr;
    ActivityIndicator *m_loadingIndicator = nullptr;
};
