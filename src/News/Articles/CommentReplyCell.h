#pragma once

#include "UI/TableViewCell.h"

#include <QMetaType>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class Label;
class ImageView;

// What a tap on a comment row reports: the id of the comment or floor as the comment carries it, and
// the floor number (0 for the comment itself, n for its floor n).
using CommentTapHandler = std::function<void(const QVariant &id, int storeyNumber)>;
Q_DECLARE_METATYPE(CommentTapHandler)

// One quoted floor under a comment: the poster's name, the floor number at the right and the text.
// A tap (press and release on the cell, not turned into a drag) reports the floor's id and number.
class CommentReplyCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString kReuseIdentifier = QStringLiteral("CommentReplyCell");

    explicit CommentReplyCell(const QString &reuseIdentifier = kReuseIdentifier, QWidget *parent = nullptr);

    // The row height for a floor {id, author, body}: its text at 17 px over the screen width - 42,
    // plus 50.
    static qreal cellHeightWithData(const QVariantMap &data);

    // The height of a comment text at 17 px wrapped at `width` (the measure of both comment rows).
    static qreal textHeight(const QString &text, qreal width);
    // The font textHeight measures in.
    static QFont textFont();

    // Fills the cell with the floor (plus "tapHandler") of the row index; the floor number is index + 1.
    void bindData(const QVariantMap &data, int index);

    QVariantMap data() const { return m_data; }
    Label *nickLabel() const { return m_nickLabel; }
    Label *contentLabel() const { return m_contentLabel; }
    Label *storeyLabel() const { return m_storeyLabel; }
    int index() const { return m_index; }
    CommentTapHandler tapHandler() const { return m_tapHandler; }

protected:
    void layoutSubviews() override;

private:
    QVariantMap m_data;
    Label *m_nickLabel = nullptr;
    Label *m_contentLabel = nullptr;
    Label *m_storeyLabel = nullptr;
    CommentTapHandler m_tapHandler;
    int m_index = 0;
};
