#pragma once

#include "Account/OfferWallLoader.h"
#include "UI/Button.h"
#include "UI/TableViewController.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QPointer>
#include <QVariantList>

class OfferWallCell;

// The earn-points screen ("Main"/"AdListViewController"), titled "赛迅 +": a header with the task
// picture, the user's balance (" 我的积分: %ld") and the help button, then one section per offer wall
// (WAPS, YouMi, MoPan, Domob) with one 80-pt row per task. A row's button shows the task card
// (TaskView) on the pop-up window. The screen's pull-to-refresh header runs the offer-wall load
// (OfferWallLoader): the set-up, then the lists of the enabled walls; failures are silent and keep the
// rows.
//
// Signed out, the prompt "您还没有登录,点击登录！" covers the table (a tap presents the login screen).
// A sign-in removes it and loads; a sign-in of another user first empties the lists, so no former
// user's task stays listed. The balance follows the session's points.
class AdListViewController : public TableViewController
{
    Q_OBJECT
public:
    static constexpr int kBarHeight = 38;

    AdListViewController();

    // The four section lists in section order: WAPS, YouMi (never filled), MoPan, Domob (never filled).
    QList<QVariantList> list() const;
    const QVariantList &wapsList() const { return m_loader->wapsList(); }
    const QVariantList &mopanList() const { return m_loader->mopanList(); }
    QString userTag() const { return m_loader->userTag(); }
    OfferWallLoader *loader() const { return m_loader; }

    Button *pointsBtn() const { return m_pointsBtn; }
    Button *helpBtn() const { return m_helpBtn; }
    QWidget *headerView() const { return m_header; }

    void pullToRefresh();
    void loadAdData() { m_loader->loadAdData(); }
    void loadWAPSData() { m_loader->loadWAPSData(); }
    void loadYouMiData() { m_loader->loadYouMiData(); }
    void loadMoPanData() { m_loader->loadMoPanData(); }

    void helpAction();
    void loginAction();

    // The custom-data callbacks of the WAPS wall's own data source. The screen's loads go through
    // the loader instead, so nothing calls them; they stay the screen's interface for such a source.
    // The tasks of the array (its dictionaries) become the WAPS list, and the table reloads.
    void getCustomDataWithArray(const QJsonArray &array);
    // Writes "获取数据失败 <error>" to the debug log.
    void getCustomDataFaile(const QString &error);
    void isLoading(bool loading);
    void getCustomDataWithJson(const QJsonValue &json);
    // Shows the task card for a task of a wall (0 WAPS, 2 MoPan).
    void showTask(const QVariantMap &item, int adSource);

    int numberOfSections(TableView *tableView) override;
    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void willDisplayCell(TableView *tableView, TableViewCell *cell, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void makeHeader();
    void uidChanged();
    void updatePointsTitle();
    void showLoginPrompt();
    // Shows the task of the row's list entry when the button is tapped.
    void attachTap(OfferWallCell *cell, int section, int row);

    QPointer<OfferWallLoader> m_loader;
    QPointer<QWidget> m_header;
    QPointer<Button> m_pointsBtn;
    QPointer<Button> m_helpBtn;
};
