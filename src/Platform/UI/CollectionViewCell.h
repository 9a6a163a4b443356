#pragma once

#include <QWidget>

// An item of a CollectionView. Subclasses put their views into contentView(). Cells are recycled by
// their reuse identifier; prepareForReuse() runs before a recycled cell is handed out again.
class CollectionViewCell : public QWidget
{
    Q_OBJECT
public:
    explicit CollectionViewCell(QWidget *parent = nullptr);
    ~CollectionViewCell() override;

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    // Covers the whole cell.
    QWidget *contentView() const { return m_contentView; }

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);

    // Called before a recycled cell is handed out again: resets selection and highlight.
    virtual void prepareForReuse();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    template <class> friend class ReusePool;
    QString m_reuseIdentifier;
    QWidget *m_contentView = nullptr;
    bool m_selected = false;
    bool m_highlighted = false;
};
