#pragma once

#include "Common/HTTPTableViewController.h"

#include "UI/NavigationController.h"

#include <QPointer>

// The news index's column channel ("专栏"): one row per author column, loaded by pull-to-refresh
// (the first page as the view loads) with "appver" "2.0" and paged by offset. A tap pushes the
// column's page ("Common"/"ColumnDetailTableViewController") on the index's navigation controller.
//
// Answer: {"data": {"list": [{"autherid", "face", "writer", "litpic", "title", "senddate"}]}}.
class ColumnListTableViewController : public HTTPTableViewController
{
    Q_OBJECT
public:
    explicit ColumnListTableViewController(QObject *parent = nullptr);

    // "key" (the channel title), "url" (the channel's list address, used only when it is an http(s)
    // address), "navigationController" (a QObject pointer).
    void bindData(const QVariantMap &data) override;

    QString key() const { return m_key; }
    NavigationController *newsNavigationController() const { return m_newsNavigationController; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void pullToRefresh() override;
    void infiniteScroll() override;
    void bindResponseObject(const QJsonValue &responseObject, bool isUp) override;
    bool acceptsResponseObject(const QJsonValue &responseObject) const override;

    // The address of an author's column: the list address + "&id=" + the author id, percent-encoded.
    QString columnURLString(const QVariantMap &entry) const;
    void openColumnWithData(const QVariantMap &entry);

    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    QString m_key;
    QPointer<NavigationController> m_newsNavigationController;
};
