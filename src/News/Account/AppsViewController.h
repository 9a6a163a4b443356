#pragma once

#include "UI/TableViewController.h"

#include <QVariantList>

// The app list "应用推荐": the maker's other apps (from the build settings), each row with its icon
// (rounded corners), name, one-line description and a disclosure indicator. A tap hands the app's store
// link to the link opener and deselects the row; a link the opener refuses changes nothing. Nothing is
// fetched. Registered as "Main"/"AppsViewController"; the settings screen's "应用推荐" button opens it.
class AppsViewController : public TableViewController
{
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 70;
    static constexpr int kIconSize = 50;
    static constexpr qreal kIconCornerRadius = 10;

    explicit AppsViewController(QObject *parent = nullptr);

    // The entries in display order: {"appName", "icon", "url", "desc"}, read by the rows and taps.
    QVariantList &data() { return m_data; }

    // The four entries with the pictures "icon", "icon-1", "icon-2" and "icon-3"; the entry at the
    // position of the application id is left out when the list has that position.
    static QVariantList entries();

    int numberOfSections(TableView *tableView) override;
    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    QVariantList m_data;
};
