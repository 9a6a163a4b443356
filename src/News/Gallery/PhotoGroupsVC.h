#pragma once

#include "Services/PhotoLibrary.h"
#include "UI/TableViewController.h"

// The album list of the photo picker ("Main"/"PhotoGroupsNav" inside a navigation controller): the
// photo library's groups that hold pictures, in the library's order. Shortly after it loads it opens
// the first album, so the picker normally starts on the saved pictures.
class PhotoGroupsVC : public TableViewController
{
    Q_OBJECT
public:
    static constexpr qint64 kOpenFirstDelayMs = 100;

    PhotoGroupsVC();

    void viewDidLoad() override;

    const QList<PhotoLibrary::Group> &groups() const { return m_groups; }
    // Pushes the grid of the group at index.
    void pushToAssetsVC(int index, bool animated);
    // Closes the whole picker.
    void dismissVC();

    int numberOfRowsInSection(TableView *tableView, int section) override;
    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    QList<PhotoLibrary::Group> m_groups;
};
