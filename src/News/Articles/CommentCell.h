#pragma once

#include "Articles/CommentReplyCell.h"
#include "UI/TableView.h"
#include "UI/TableViewDataSource.h"
#include "UI/TableViewDelegate.h"

#include <QPointer>
#include <QVariantList>

#include <functional>

class ImageView;
class Label;
class QFrame;
class TableView;

// A row of the comment screen: the poster's avatar, name, time and like count, the comment text, and
// below it a small table of the floors the comment quotes ("ext4"), each a CommentReplyCell. A tap on
// the comment (press and release on it, not turned into a drag) reports the comment's id with floor
// number 0; a tap on a floor reports the floor's id and number. The cell plays the like animation.
//
// The floor table is made once per cell, sized for the first comment bound; the comment screen binds
// each cell once.
class CommentCell : public TableViewCell, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kLikeAnimationMs = 500;

    explicit CommentCell(const QString &reuseIdentifier = QString(), QWidget *parent = nullptr);

    // The row height for a comment: its text at 17 px over the screen width - 22, plus 61; each floor's
    // height and 8 more after the last floor; plus 5.
    static qreal cellHeightWithData(const QVariantMap &data);
    // Comments whose texts (bodies and floors) hold more characters than this together are laid out
    // ahead on a worker.
    static constexpr qsizetype kLayOutAheadCharacters = 50000;
    // Calls done once the texts cellHeightWithData measures for the comments are laid out: on a
    // worker, then done on the main loop (never after context is gone), when they are long; at once
    // otherwise. The rows then find their texts laid out, and the main loop never waits for them.
    static void layOutAhead(const QVariantList &comments, const QObject *context, std::function<void()> done);

    // Fills the cell with the comment plus "hot" (the number 1 for the hot list) and "tapHandler".
    void bindData(const QVariantMap &data);

    // The like animation: the like picture swells to twice its size and back over 0.5 s and a red
    // "+1" rises 10 pt and fades; with `increase` the like count shown goes up by one.
    void showLikeAnimationWithNumberIncreas(bool increase);

    QVariantMap data() const { return m_data; }
    QVariant hot() const { return m_hot; }
    QVariantList replayArray() const { return m_replayArray; }
    ImageView *avatarImageView() const { return m_avatarImageView; }
    Label *nickLabel() const { return m_nickLabel; }
    Label *timeLabel() const { return m_timeLabel; }
    Label *likeNumberLabel() const { return m_likeNumberLabel; }
    ImageView *likeImageView() const { return m_likeImageView; }
    Label *contentLabel() const { return m_contentLabel; }
    // The floor table, or nullptr while the cell has shown no floors.
    TableView *tableView() const { return m_tableView; }
    CommentTapHandler tapHandler() const { return m_tapHandler; }
    // The name of the like picture shown ("icon_comment_hot_like" or "icon_comment_like").
    QString likeImageName() const { return m_likeImageName; }

    // Floor table.
    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    void tapped();

    QVariantMap m_data;
    QVariant m_hot;
    QVariantList m_replayArray;
    ImageView *m_avatarImageView = nullptr;
    Label *m_nickLabel = nullptr;
    Label *m_timeLabel = nullptr;
    Label *m_likeNumberLabel = nullptr;
    ImageView *m_likeImageView = nullptr;
    Label *m_contentLabel = nullptr;
    QPointer<TableView> m_tableView;
    QFrame *m_tableBorder = nullptr;
    CommentTapHandler m_tapHandler;
    QString m_likeImageName;
};
