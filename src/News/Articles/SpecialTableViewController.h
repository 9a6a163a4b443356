#pragma once

#include "Common/HTTPTableViewController.h"

#include "UI/Label.h"

#include <QPointer>
#include <QVariant>

// One special: a header with the special's picture and description above its news rows, under the
// special's title. The rows come with the first pull-to-refresh; loading more pages by offset. A tap
// opens the item through NewsRouter's special-page table on the page's own navigation controller.
//
// Request: the API host's "/app/?aid=<aid>&appver=2.1" (the id percent-encoded); a page bound without
// an id sends nothing. Answer: {"data": {"title", "toppaper", "description", "list": [news item]}}.
class SpecialTableViewController : public HTTPTableViewController
{
    Q_OBJECT
public:
    explicit SpecialTableViewController(QObject *parent = nullptr);

    // "aid" (text or number); every other key is ignored.
    void bindData(const QVariantMap &data) override;

    QVariant aid() const { return m_aid; }
    // The description label of the header last built.
    Label *descriptionLabel() const { return m_descriptionLabel; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void pullToRefresh() override;
    void infiniteScroll() override;
    // A refresh empties the rows on screen first, so a refused answer leaves no row a tap could
    // read past. Every answer with a "data" dictionary replaces the title and the header.
    void bindResponseObject(const QJsonValue &responseObject, bool isUp) override;
    bool acceptsResponseObject(const QJsonValue &responseObject) const override;

    // Closes the modal navigation controller that holds the page ("关闭").
    void dismissViewController();

    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void willDisplayCell(TableView *tableView, TableViewCell *cell, const IndexPath &indexPath) override;

private:
    void buildHeader(const QJsonObject &data);

    QVariant m_aid;
    QPointer<Label> m_descriptionLabel;
};
