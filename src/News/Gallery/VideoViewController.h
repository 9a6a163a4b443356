#pragma once

#include "Articles/ItemPageViewController.h"
#include "Common/CosSegmentedControl.h"

#include "UI/Label.h"
#include "UI/TableView.h"
#include "UI/TableViewDataSource.h"
#include "UI/TableViewDelegate.h"

#include <QJsonValue>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

// One video item ("Main" / "VideoViewController"): the player page of the series' first episode in a
// web view at the top, the video's title under it, and a list of the further episodes or of recommended
// items (a two-title strip switches between them when the item has both). A bar at the bottom holds
// the comment input and the share button, the navigation bar the comment count; a leftward swipe
// brings the comment screen. A tapped episode plays in the same web view; a tapped recommendation opens
// through the item routing, and another video reloads this page in place.
//
// Bound with "aid". Links in the player page are handled as in the article page; each answer with a
// title replaces the embedded comment screen (see ItemPageViewController).
class VideoViewController : public ItemPageViewController,
                            public TableViewDataSource,
                            public TableViewDelegate,
                            public CosSegmentedControlDelegate
{
    Q_OBJECT
public:
    static constexpr int kListHeaderHeight = 40;
    static constexpr int kTitleHeight = 32;
    static inline const QString kPageName = QStringLiteral("视频详情页");

    explicit VideoViewController(QObject *parent = nullptr);
    ~VideoViewController() override;

    void bindData(const QVariantMap &data) override;

    // The height of the table's header (player and title) at a screen width: W x 9/16 + 32.
    static qreal headerHeight(qreal screenWidth);
    // A row's height at a screen width: 80 at 320, 90 at 375, 95 at any other width.
    static qreal rowHeight(int screenWidth);

    Label *videoTitleLabel() const { return m_videoTitleLabel; }
    TableView *tableView() const { return m_tableView; }
    QVariantMap videoData() const { return m_videoData; }
    QVariantList videoRelevantData() const { return m_videoRelevantData; }
    QVariantList videoSeriesData() const { return m_videoSeriesData; }
    CosSegmentedControl *seg() const { return m_seg; }
    // The strip's selection (kept while the header that shows it is rebuilt).
    int segSelectedIndex() const { return m_segSelectedIndex; }
    // The address the player was last asked to load.
    QUrl playerUrl() const { return m_playerUrl; }
    // Whether the rows are the episodes (else the recommendations).
    bool showsEpisodes() const;
    // The text of the list header's label ("" with the strip or without a header).
    QString headerLabelText() const;

    void bindResponseObject(const QJsonValue &answer) override;
    void openNewsWithData(const QVariantMap &item);

    // The strip's tab tap: the list shows the other rows.
    void onSelectedIndex(int index, CosSegmentedControl *segmentedControl) override;

    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForHeaderInSection(TableView *tableView, int section) override;
    QWidget *viewForHeaderInSection(TableView *tableView, int section) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    // The player, the header and the rows are sized by the screen's width.
    qreal screenWidth() override;
    // The pull-to-refresh header that showed the request stops.
    void itemRequestEnded() override;

private:
    void setupVideoNewsView();
    // Loads a player page given as a web address; false (and nothing loaded) for anything else.
    bool play(const QVariant &address);

    QPointer<Label> m_videoTitleLabel;
    QPointer<QWidget> m_header;
    QPointer<TableView> m_tableView;
    QVariantMap m_videoData;
    QVariantList m_videoRelevantData;
    QVariantList m_videoSeriesData;
    QPointer<CosSegmentedControl> m_seg;
    bool m_segMade = false;
    int m_segSelectedIndex = 0;
    QUrl m_playerUrl;
};
