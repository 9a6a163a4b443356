#pragma once

#include "Common/HTTPTableViewController.h"
#include "Common/JVBannerView.h"

#include "UI/Label.h"
#include "UI/NavigationController.h"

#include <QPointer>
#include <QVariantList>

// One page of the channel index: the news rows of one channel with a picture banner as table header,
// read marks, a recommendation toast after a refresh, pull-to-refresh and loading of further rows. A tap
// on a row or a banner picture opens the item through NewsRouter on the index's navigation controller.
//
// Each request is built anew: the channel's list URL + "&id=" + the channel's last opened ids (at most
// five, percent-encoded) + "&t=" + the time in seconds, with "appver" "2.1" and, when loading more,
// "start".
class NewsListViewController : public HTTPTableViewController, public JVBannerViewDelegate
{
    Q_OBJECT
public:
    // How many pictures of an answer the banner shows: it steps on by one every 8 s and its indicator
    // has a dot for each, so a reader sees no more; a longer "indexpic" then costs no more than this.
    static constexpr int kMaximumBannerPictures = 50;

    explicit NewsListViewController(QObject *parent = nullptr);

    // "key" (channel title), "index" (its position in the channel list), "url" (its list URL, used
    // only when it is an http(s) URL), "navigationController" (a QObject pointer).
    void bindData(const QVariantMap &data) override;

    int index() const { return m_index; }
    QString key() const { return m_key; }
    QString originUrl() const { return m_originUrl; }
    NavigationController *newsNavigationController() const { return m_newsNavigationController; }
    void setNewsNavigationController(NavigationController *navigation)
    {
        m_newsNavigationController = navigation;
    }
    const QVariantList &bannerData() const { return m_bannerData; }
    JVBannerView *bannerView() const { return m_bannerView; }
    Label *recommendLabel() const { return m_recommendLabel; }

    // The request URL for the channel's current ids and time.
    QString requestURLString() const;

    void viewDidLoad() override;
    // Hands the pull-to-refresh header the date stored for the current request.
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void pullToRefresh() override;
    void infiniteScroll() override;
    void bindResponseObject(const QJsonValue &responseObject, bool isUp) override;
    bool acceptsResponseObject(const QJsonValue &responseObject) const override;

    // The toast "为您推荐%ld条新闻" over the rows when the items hold recommended ones ("toutiao" "荐").
    void showRecommendAnimate(const QVariantList &items);
    // Starts the pull-to-refresh unless the header is already loading.
    void checkAutoPullToRefresh();
    // Pushes the news search screen onto the index's navigation controller (tab bar hidden, not
    // animated); while it is not registered, logs and opens nothing.
    void showSearchNewsVC();

    void presseImageAtIndex(int index) override;

    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void willDisplayCell(TableView *tableView, TableViewCell *cell, const IndexPath &indexPath) override;

    // The row height for a screen width: picture rows ("showtype" 1) and text rows.
    static qreal rowHeight(const QVariantMap &item, int screenWidth);
    // The row of a news item: a NewsPicCell for "showtype" 1, a NewsCell otherwise (reused from the
    // table where it can), bound with the item and its read mark.
    static TableViewCell *newsCellForItem(TableView *tableView, const QVariantMap &item);
    // Shows a tapped news, picture or headline row as read; other cells are left alone.
    static void setCellRead(TableViewCell *cell);

private:
    void openNewsWithData(const QVariantMap &item);

    int m_index = 0;
    QString m_key;
    QString m_originUrl;
    // The first page's request, sent once the first appearance has read the stored date of the
    // channel's URL (or on the next pass of the main loop, whichever comes first).
    bool m_firstLoadPending = false;
    void sendFirstLoad();
    QPointer<NavigationController> m_newsNavigationController;
    QVariantList m_bannerData;
    QPointer<JVBannerView> m_bannerView;
    QPointer<Label> m_recommendLabel;
};
