#pragma once

#include "Common/AvatarImageView.h"

#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TableViewCell.h"

#include <QVariantMap>

// A row of the column list: the author's round avatar and name, the picture and title of the
// column's newest article and its date.
class AvatarColumnCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit AvatarColumnCell(const QString &reuseIdentifier = QStringLiteral("AvatarColumnCell"),
                              QWidget *parent = nullptr);

    AvatarImageView *avatarImageView() const { return m_avatarImageView; }
    Label *nickNameLabel() const { return m_nickNameLabel; }
    ImageView *newsImageView() const { return m_newsImageView; }
    Label *newsTitleLabel() const { return m_newsTitleLabel; }
    Label *sendDateLabel() const { return m_sendDateLabel; }

    // "face", "writer", "litpic", "title", "senddate" (Unix seconds, shown as yyyy.MM.dd).
    void bindData(const QVariantMap &data);

    // Unix seconds as "yyyy.MM.dd" in local time (the calendar year, also in the last days of
    // December); "" for a value that is not a number.
    static QString dateText(const QVariant &senddate);

    void prepareForReuse() override;

protected:
    void layoutSubviews() override;

private:
    AvatarImageView *m_avatarImageView = nullptr;
    Label *m_nickNameLabel = nullptr;
    ImageView *m_newsImageView = nullptr;
    Label *m_newsTitleLabel = nullptr;
    Label *m_sendDateLabel = nullptr;
};
