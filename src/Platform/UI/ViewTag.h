#pragma once

class QWidget;

// Integer tags on views, and the look-up of a view by its tag. A view without a tag has tag 0.
namespace ViewTag {
void set(QWidget *view, int tag);
int get(const QWidget *view);
// The first view with the tag in a depth-first search that starts with root itself and visits child
// views in the order they were added; nullptr when there is none.
QWidget *find(QWidget *root, int tag);
} // namespace ViewTag
