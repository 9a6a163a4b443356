#pragma once

#include "UI/TableViewDataSource.h"
#include "UI/TableViewDelegate.h"
#include "UI/ViewController.h"

#include <QPointer>
#include <QVariantList>

class TableView;

// The settings screen of the 更多 tab: the user header, the favourites, clearing the picture cache,
// rating and sharing the app, the welcome guide, the contribution and feedback pages, the microblog
// page, the about page and, for a signed-in user, logging out. The bar's right button "应用推荐" opens
// the app list (the maker's other apps), beside the rows that rate and share this one. The table is reloaded
// each time the screen has appeared and after a log-out, so the header and the log-out row follow the
// session.
class MoreIndexViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    explicit MoreIndexViewController(QObject *parent = nullptr);
    ~MoreIndexViewController() override;

    TableView *tableView() const { return m_tableView; }
    // Three groups of rows {"img": icon name, "text": title}.
    const QVariantList &cellData() const { return m_cellData; }

    // Reloads the table (header and log-out row follow sign-in and sign-out).
    void loginOrLogout();
    // Asks whether to clear the picture cache, naming its size; "确定" empties the image loader's disk
    // and memory caches.
    void clearPictureCache();
    // The share sheet of the app (no points are earned from here).
    void shareApp();
    // Pushes the app list ("Main"/"AppsViewController").
    void showApps();
    // The text shared for a platform (WeChat and QQ get the fixed description, the others the
    // recommendation with the store link).
    static QString shareText(const QString &platform);
    static const QStringList &sharePlatforms();

    int numberOfSections(TableView *tableView) override;
    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void openFavourites();
    void confirmLogout();

    QPointer<TableView> m_tableView;
    QVariantList m_cellData;
};
