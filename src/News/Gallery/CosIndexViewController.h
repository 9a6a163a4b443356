#pragma once

#include "Common/HTTPViewController.h"
#include "Common/JVSegmentedControl.h"
#include "Common/TabbedPages.h"

#include "UI/PageViewController.h"

#include <QPointer>
#include <QVariantList>

// The root screen of the cosplay tab (图集): asks the API service for the cosplay sections and shows
// the first two as tabs of a strip above two horizontally paging album lists (CosListViewController).
// An answer with fewer sections builds the pages it has; one without any shows "数据错误" and is asked
// for again on the next appearance. The pages and the strip are built once per screen.
class CosIndexViewController : public HTTPViewController, public TabbedPages
{
    Q_OBJECT
public:
    // The band of the tab strip above the pages.
    static constexpr int kStripHeight = 40;
    // The sections the screen shows at most.
    static constexpr int kPageCount = 2;
    static inline const QString kSectionsUrlPath = QStringLiteral("/app/?appid=1&class=cos&type=indextitle");

    explicit CosIndexViewController(QObject *parent = nullptr);
    ~CosIndexViewController() override;

    PageViewController *cosPageViewController() const { return tabPageViewController(); }
    const QVariantList &cosListDataArray() const { return m_cosListDataArray; }
    const QList<ViewController *> &cosListViewControllerArray() const { return tabPages(); }
    JVSegmentedControl *segmentedControl() const { return tabStrip(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void bindResponseObject(const QJsonValue &responseObject) override;
    bool acceptsResponseObject(const QJsonValue &responseObject) const override;

    // Builds the pages and the tab strip from cosListDataArray.
    void makePageViewControllers();

private:
    QRect pageFrame();

    QVariantList m_cosListDataArray;
};
