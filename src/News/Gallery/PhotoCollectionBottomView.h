#pragma once

#include <QWidget>

#include <functional>

class Button;
class Label;

// The bar under the photo grid: the preview button on the left, the count of chosen pictures in a
// round badge and the upload button on the right. Both buttons work only while pictures are chosen.
class PhotoCollectionBottomView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 45;
    // The count badge's side; it springs in when pictures are chosen and shrinks away when none are.
    static constexpr int kCountSide = 20;
    static constexpr int kCountSpringMs = 1000;
    static constexpr qreal kCountSpringDamping = 0.7;
    static constexpr int kCountShrinkMs = 500;
    using Block = std::function<void(PhotoCollectionBottomView *)>;

    explicit PhotoCollectionBottomView(QWidget *parent = nullptr);

    void setSelectedCounts(qsizetype count);
    void setScanBlock(Block block) { m_scanBlock = std::move(block); }
    void setUploadBlock(Block block) { m_uploadBlock = std::move(block); }
    // The buttons' actions.
    void scan();
    void upload();

    Label *selectedCountsLabel() const { return m_countLabel; }
    // Where the count badge rests at full size.
    QRect countFrame() const;
    Button *scanBtn() const { return m_scanBtn; }
    Button *uploadBtn() const { return m_uploadBtn; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Label *m_countLabel = nullptr;
    qsizetype m_count = 0;
    Button *m_scanBtn = nullptr;
    Button *m_uploadBtn = nullptr;
    Block m_scanBlock;
    Block m_uploadBlock;
};
