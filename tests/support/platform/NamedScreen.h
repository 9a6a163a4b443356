#pragma once

#include "UI/ViewController.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// A stand-in for a screen opened by name: it keeps its name and every dictionary it was bound with.
class NamedScreen : public ViewController
{
    Q_OBJECT
public:
    explicit NamedScreen(const QString &name) : name(name) {}
    void bindData(const QVariantMap &data) override { bound << data; }
    // The last dictionary bound, or an empty one.
    QVariantMap lastBound() const { return bound.isEmpty() ? QVariantMap() : bound.last(); }

    // Registers a NamedScreen under each identifier of the storyboard.
    static void registerAll(const QString &storyboard, const QStringList &identifiers);

    QString name;
    QList<QVariantMap> bound;
};
