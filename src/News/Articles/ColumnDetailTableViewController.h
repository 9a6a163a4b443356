#pragma once

#include "Common/AvatarImageView.h"
#include "Common/JVSegmentedControl.h"
#include "Network/HTTPError.h"

#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/TableViewController.h"

#include <QJsonValue>
#include <QPointer>
#include <QVariantList>

// An author's column: a header with the author's name, avatar, wallpaper, view count and a like
// button, a strip that sorts the articles by date ("最新") or views ("热门"), and the article rows.
// Loads at once and on every sort change; pages by offset. Only the answers of the newest sort
// count: a page of the previous sort that arrives after the strip changed is dropped.
//
// Request: GET the column address with "order" ("senddate" or "click") and, for further pages,
// "start". Answer: [ {"name", "litpic", "click", "zang", "zangs", "wallpaper", "article": [...]} ].
class ColumnDetailTableViewController : public TableViewController, public JVSegmentedControlDelegate
{
    Q_OBJECT
public:
    explicit ColumnDetailTableViewController(QObject *parent = nullptr);
    ~ColumnDetailTableViewController() override;

    // "url" (the column address, used only when it is an http(s) address), "navigationController".
    void bindData(const QVariantMap &data) override;

    QString url() const { return m_url; }
    QWidget *columnDetailHeaderView() const { return m_columnDetailHeaderView; }
    Label *clickCountLabel() const { return m_clickCountLabel; }
    AvatarImageView *avatarImageView() const { return m_avatarImageView; }
    Label *nameLabel() const { return m_nameLabel; }
    ImageView *backgroundImageView() const { return m_backgroundImageView; }
    Button *likeButton() const { return m_likeButton; }
    QString likeUrl() const { return m_likeUrl; }
    const QVariantList &data() const { return m_data; }
    NavigationController *newsNavigationController() const { return m_newsNavigationController; }
    int likeCount() const { return m_likeCount; }
    JVSegmentedControl *segmentedControl() const { return m_segmentedControl; }
    int selectedIndex() const { return m_selectedIndex; }
    // "senddate" for the first tab, "click" for the second.
    QString order() const;

    // The like button is offered only for an http(s) address with a host.
    static bool canLike(const QString &likeUrl);
    // A like counts when the request succeeds, unless the answer plainly refuses it: a dictionary
    // whose "result" is false, 0, "false" or "0". Any other answer counts, and so does a success
    // status whose body is not JSON (the error of a request that got such an answer).
    static bool isLikeAccepted(const QJsonValue &answer);
    static bool isLikeAccepted(const HTTPError &error);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void pullToRefresh();
    void infiniteScroll();
    void bindTableViewResponseObject(const QJsonValue &articles, bool isUp);
    void onLikeButtonPressed();
    void onSelectedIndex(int index, JVSegmentedControl *segmentedControl) override;
    void openNewsWithData(const QVariantMap &entry);

    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForHeaderInSection(TableView *tableView, int section) override;
    QWidget *viewForHeaderInSection(TableView *tableView, int section) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    void buildHeaderView();
    void bindColumn(const QJsonObject &column);
    void finishRefresh();

    QPointer<Label> m_clickCountLabel;
    QString m_url;
    QPointer<QWidget> m_columnDetailHeaderView;
    QPointer<AvatarImageView> m_avatarImageView;
    QPointer<Label> m_nameLabel;
    QPointer<ImageView> m_backgroundImageView;
    QPointer<Button> m_likeButton;
    QString m_likeUrl;
    QVariantList m_data;
    QPointer<NavigationController> m_newsNavigationController;
    int m_likeCount = 0;
    QPointer<JVSegmentedControl> m_segmentedControl;
    int m_selectedIndex = 0;
    bool m_infiniteScrollingAdded = false;
    // Moves on with every refresh: an answer sent under an older value belongs to a replaced sort.
    quint64 m_requestEpoch = 0;
};
