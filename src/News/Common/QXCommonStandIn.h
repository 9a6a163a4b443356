#pragma once

#include <QVariantMap>

// Stand-ins for the presenters, the push alias and the rating prompt of QXCommon until those are
// built; the launch sequence and the push handling call these.
class QXCommonStandIn
{
public:
    QXCommonStandIn() = delete;

    // Opens a news item over everything: for now a placeholder screen titled with the item's "title"
    // and bound with the item, in a QXNavigationController with a close button "关闭", presented by
    // the top screen of the key window.
    static void presentNewsDetailViewControllerWithData(const QVariantMap &item);
    // Registers the session's user id as push alias of type "uid".
    static void addAlias();
    // Schedules the rating prompt: not shown yet.
    static void showAddCommentToAppStoreAvertView();
};
