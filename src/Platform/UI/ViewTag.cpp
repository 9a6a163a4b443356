/*
 * Keeps each view's integer tag as a Qt dynamic property on the widget, and finds a tagged view by
 * walking the widget tree recursively, depth first.
 */
#include "ViewTag.h"

#include <QWidget>

namespace {
const char kTagProperty[] = "viewTag";
}

void ViewTag::set(QWidget *view, int tag)
{
    if (view)
        view->setProperty(kTagProperty, tag);
}

int ViewTag::get(const QWidget *view)
{
    // A view never tagged has no such property, and the invalid QVariant converts to 0, so
    // searching for tag 0 returns root whenever root is untagged.
    return view ? view->property(kTagProperty).toInt() : 0;
}

QWidget *ViewTag::find(QWidget *root, int tag)
{
    if (!root)
        return nullptr;
    if (get(root) == tag)
        return root;
    for (QObject *child : root->children()) {
        // Children that are not widgets, such as layouts, are skipped along with everything
        // beneath them.
        if (auto *widget = qobject_cast<QWidget *>(child)) {
            if (QWidget *found = find(widget, tag))
                return found;
        }
    }
    return nullptr;
}
