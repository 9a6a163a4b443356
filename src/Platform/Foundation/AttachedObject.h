#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QVariant>

// Per-object state of functions that extend a class from outside (the pull-to-refresh header of a
// scroll view): one object of class T attached to a target and found again through the target, as
// QScroller::scroller(target) finds a widget's scroller.
//
//   AttachedObject<EWPullToRefreshView>::attach(scrollView, header);
//   EWPullToRefreshView *header = AttachedObject<EWPullToRefreshView>::of(scrollView);
//
// The target holds the object weakly (a QPointer in a dynamic property named after T): of() gives
// nullptr once the object is destroyed, and the attachment does not own it. A change of the attachment
// reaches the target as a dynamic-property change event.
template <class T> class AttachedObject
{
public:
    static T *of(const QObject *target)
    {
        return target ? target->property(key()).template value<QPointer<T>>().data() : nullptr;
    }

    // Attaches the object (nullptr detaches), replacing the one attached before.
    static void attach(QObject *target, T *object)
    {
        if (target)
            target->setProperty(key(), QVariant::fromValue(QPointer<T>(object)));
    }

private:
    static const char *key()
    {
        static const QByteArray name = QByteArray("_attached_") + T::staticMetaObject.className();
        return name.constData();
    }
};
