#pragma once

#include "Common/HTTPTableViewController.h"

#include "UI/NavigationController.h"

#include <QPointer>

// One section of the cosplay tab: its albums in pages of ten, with pull-to-refresh and loading of
// further pages; a tap pushes the album (storyboard "cos", "CosDetailViewController") onto the
// navigation controller it was bound with. The first page loads when the list's view is first laid out
// (on screen, or beside the page on screen).
//
// The list answer is {"data": {"list": [album row, ...]}}; the request carries "appver" "2.0".
class CosListViewController : public HTTPTableViewController
{
    Q_OBJECT
public:
    static inline const QString kAppVersion = QStringLiteral("2.0");

    explicit CosListViewController(QObject *parent = nullptr);

    // "url" (the section's list address, used only when it is an http(s) address) and
    // "cosNavigationController" (a QObject pointer).
    void bindData(const QVariantMap &data) override;

    NavigationController *cosNavigationController() const { return m_cosNavigationController; }

    // An album row's height for a screen width: 180 x width / 320 + 46.
    static qreal rowHeight(qreal screenWidth);

    void viewDidLoad() override;
    void pullToRefresh() override;
    void bindResponseObject(const QJsonValue &responseObject, bool isUp) override;
    bool acceptsResponseObject(const QJsonValue &responseObject) const override;

    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    QPointer<NavigationController> m_cosNavigationController;
    // Whether further pages were offered when the last refresh was sent: a refresh hides them until its
    // answer, and an answer of another shape brings them back as they were.
    bool m_pagedBeforeRefresh = false;
};
