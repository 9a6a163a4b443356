#pragma once

#include "Services/SocialClient.h"
#include "UI/TableViewController.h"

#include <QStringList>

// The mine tab ("Main"/"MineViewController"): the user header, the order and task histories with
// their badges of new messages, sharing the app (a signed-in user's share earns points), the help
// page and, when signed in, signing out. The rows follow the session: every change of the user id,
// the points or either message count reloads the table. The bar's right button "赚积分" opens the
// earn-points screen (the offer walls' tasks), beside the header's point balance.
class MineViewController : public TableViewController
{
    Q_OBJECT
public:
    MineViewController();

    void viewDidLoad() override;

    // Row titles and icon names by section.
    QList<QStringList> list() const { return m_list; }
    QList<QStringList> imageList() const { return m_imageList; }

    // The login screen.
    void login();
    // Pushes the earn-points screen.
    void showEarnPoints();

    int numberOfSections(TableView *tableView) override;
    int numberOfRowsInSection(TableView *tableView, int section) override;
    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    // The share sheet of the app; its end asks for the share reward.
    void shareApp();
    // Fills the share content for the platform chosen in the sheet.
    static void fillShareContent(const QString &platform, SocialClient::ShareContent &content);
    // A share that ended with the response code: a signed-in user's successful share asks the points
    // service for the share reward.
    static void shareFinished(int responseCode);

private:
    void reload();

    QList<QStringList> m_list;
    QList<QStringList> m_imageList;
};
