#pragma once

#include "Common/AnswerScope.h"

#include "Articles/CommentCell.h"
#include "UI/TableView.h"
#include "UI/TableViewDataSource.h"
#include "UI/TableViewDelegate.h"
#include "UI/ViewController.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QVariantList>

class Button;

// The comment thread of one item: a section of hot comments (when the thread has any) above the newest
// comments, which page in by infinite scrolling (10 a page) and refresh by pull-to-refresh; an input
// bar at the bottom opens the comment input pop-up; tapping a comment or one of its floors opens a
// sheet to like it or reply to it.
//
// Bound with "aid", "title", "domain" (empty: the news site's) and "unenableGesturePop". Embedded by
// the item pages or pushed; a pushed screen can be pre-filled with the answers an embedded one fetched
// (setResponseObject(), setHotCommentResponseObject() before it appears): it shows them and fetches
// nothing until pulled. Each appearance binds the stored newest answer again.
//
// A comment liked once stays liked for the screen's whole life: liking it again only plays the
// animation.
class NewsCommentViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr double kLoadFailedSeconds = 2.0;
    static constexpr double kHotFailedSeconds = 1.0;
    static constexpr double kResultSeconds = 2.0;
    static constexpr int kHidePopupMs = 1500;
    static constexpr int kInputBarHeight = 44;
    static constexpr int kHeaderHeight = 38;
    static inline const QString kPageName = QStringLiteral("新闻评论页");

    explicit NewsCommentViewController(QObject *parent = nullptr);
    ~NewsCommentViewController() override;

    void bindData(const QVariantMap &data) override;

    QJsonValue responseObject() const { return m_responseObject; }
    void setResponseObject(const QJsonValue &answer) { m_responseObject = answer; }
    QJsonValue hotCommentResponseObject() const { return m_hotCommentResponseObject; }
    void setHotCommentResponseObject(const QJsonValue &answer) { m_hotCommentResponseObject = answer; }

    QString domain() const { return m_domain; }
    QString aid() const { return m_aid; }
    QString titleText() const { return m_titleText; }
    QVariantList data() const { return m_data; }
    QVariantList hotData() const { return m_hotData; }
    // The thread's total from the last refresh (undefined before the first answer).
    QJsonValue commentNumber() const { return m_commentNumber; }
    QVariant replyId() const { return m_replyId; }
    int storeyNumber() const { return m_storeyNumber; }
    CommentCell *replyCell() const { return m_replyCell; }
    QVariantList likedCommentList() const { return m_likedCommentList; }
    bool unenableGesturePop() const { return m_unenableGesturePop; }
    TableView *tableView() const { return m_tableView; }
    QWidget *inputView() const { return m_inputView; }
    Button *commentButton() const { return m_commentButton; }

    // Refreshes both lists.
    void pullToRefresh();
    // Loads the next page of newest comments.
    void loadMore();
    // Bind a list answer: at once, or, for long comments, once a worker has laid them out
    // (CommentCell::layOutAhead); an answer bound later to the same list wins meanwhile.
    void bindCommentResponseObject(const QJsonValue &answer, bool isUp);
    void bindHotCommentResponseObject(const QJsonValue &answer);

    // Opens the input pop-up: with a sender (the input bar's button) for a new comment, without one
    // for a reply to the comment or floor tapped last.
    void onInputCommentButtonPressed(QObject *sender);
    void like();
    bool isliked() const;
    void reply();
    void report();
    void pop();

    // What a tap on a comment row runs (the rows' tap handler), for the row's comment in its list.
    void commentTapped(CommentCell *cell, const QVariantMap &comment, const QVariant &id, int storeyNumber);

    // Table.
    int numberOfSections(TableView *tableView) override;
    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForHeaderInSection(TableView *tableView, int section) override;
    QWidget *viewForHeaderInSection(TableView *tableView, int section) override;
    void willDisplayCell(TableView *tableView, TableViewCell *cell, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    // A like the portal counted: one more in the lists' rows of the comment and in its rows on show.
    void countLike(const QVariant &id);
    // The navigation controller whose stack holds this screen, or nullptr while embedded in a page.
    NavigationController *owningNavigationController() const;
    // The list a section shows.
    const QVariantList &listOfSection(int section) const;
    bool isHotSection(int section) const;
    void showLoadError(double seconds);
    // Shows the comments of a list answer: in place of the list (isUp) or after it.
    void showComments(const QJsonValue &answer, const QVariantList &items, bool isUp);

    QJsonValue m_responseObject;
    QJsonValue m_hotCommentResponseObject;
    QString m_domain;
    QString m_aid;
    QString m_titleText;
    QVariantList m_data;
    QJsonValue m_commentNumber = QJsonValue(QJsonValue::Undefined);
    QVariantList m_hotData;
    QPointer<TableView> m_tableView;
    QWidget *m_inputView = nullptr;
    Button *m_commentButton = nullptr;
    QVariant m_replyId = 0;
    int m_storeyNumber = 0;
    QPointer<CommentCell> m_replyCell;
    QVariantList m_likedCommentList; // ids voted since the last list bind
    QVariantList m_votingIds;
    bool m_unenableGesturePop = false;
    // The list shown: each refresh starts a new one.
    Generation m_list;
    // The answers bound to the list and to the hot list: each list answer starts a new one.
    Generation m_rowsBound;
    Generation m_hotRowsBound;
};
