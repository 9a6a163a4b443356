#pragma once

#include "UI/TableViewController.h"

#include <QVariant>
#include <QVariantList>

// The favourites kept on the device: the stored records of one "collectType" ("news" or "bbs"),
// read once when the view loads, each a NewsCell row that opens through NewsRouter's favourites table.
class CollectListViewController : public TableViewController
{
    Q_OBJECT
public:
    explicit CollectListViewController(QObject *parent = nullptr);

    // "collectType".
    void bindData(const QVariantMap &data) override;

    QString collectType() const { return m_collectType; }
    // All favourite records as the store returns them.
    const QVariant &data() const { return m_data; }
    // The records listed.
    const QVariantList &dataArray() const { return m_dataArray; }

    // The records of `data` whose "collectType" is `collectType` ("news" or "bbs"), in order;
    // records that are not dictionaries or carry no "collectType" are left out.
    static QVariantList recordsOfType(const QVariant &data, const QString &collectType);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    QVariant m_data;
    QVariantList m_dataArray;
    QString m_collectType;
};
