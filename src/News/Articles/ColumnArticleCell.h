#pragma once

#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TableViewCell.h"

#include <QVariantMap>

// A row of a column page: the article's picture and title, its date as day, month-year and time,
// and its view and comment counts.
class ColumnArticleCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit ColumnArticleCell(const QString &reuseIdentifier = QStringLiteral("ColumnArticleCell"),
                               QWidget *parent = nullptr);

    ImageView *articleImageView() const { return m_articleImageView; }
    Label *articleTitleLabel() const { return m_articleTitleLabel; }
    Label *dayLabel() const { return m_dayLabel; }
    Label *monthAndYearLabel() const { return m_monthAndYearLabel; }
    Label *timeLabel() const { return m_timeLabel; }
    Label *articleViewCountLabel() const { return m_articleViewCountLabel; }
    Label *articleCommentCountLabel() const { return m_articleCommentCountLabel; }

    // "litpic", "title", "senddate" (Unix seconds), "posts", "click".
    void bindData(const QVariantMap &data);

    void prepareForReuse() override;

protected:
    void layoutSubviews() override;

private:
    ImageView *m_articleImageView = nullptr;
    Label *m_articleTitleLabel = nullptr;
    Label *m_dayLabel = nullptr;
    Label *m_monthAndYearLabel = nullptr;
    Label *m_timeLabel = nullptr;
    Label *m_articleViewCountLabel = nullptr;
    Label *m_articleCommentCountLabel = nullptr;
};
