/*
 * Holds two process-wide tables keyed by a name and an identifier: factories that build screens,
 * and segues that pair a destination factory with a performer. instantiate() and
 * instantiateInitial() call a factory and record on the new screen the names it was made under.
 * performSegue() looks up a segue under the source's names, builds the destination, lets the
 * source prepare it and then runs the performer. A lookup that finds nothing, or a factory that
 * yields nullptr, logs a warning and returns nullptr or false.
 */
#include "Storyboard.h"

#include "Foundation/DebugLog.h"
#include "ViewController.h"

#include <QDebug>
#include <QHash>
#include <QMetaObject>

namespace {
struct Segue
{
    Storyboard::Factory destination;
    StoryboardSegue::Performer performer;
};

using Key = QPair<QString, QString>;

// Built on the first call, so registrations made during start-up find it ready.
QHash<Key, Storyboard::Factory> &screens()
{
    static QHash<Key, Storyboard::Factory> registry;
    return registry;
}

QHash<Key, Segue> &segues()
{
    static QHash<Key, Segue> registry;
    return registry;
}

// The identifier key that registerInitialScreen() stores under and instantiateInitial() looks up.
const QString kInitial = QStringLiteral("\x01initial");
} // namespace

void Storyboard::registerScreen(const QString &storyboard, const QString &identifier, Factory factory)
{
    screens().insert({storyboard, identifier}, std::move(factory));
}

void Storyboard::registerInitialScreen(const QString &storyboard, Factory factory)
{
    screens().insert({storyboard, kInitial}, std::move(factory));
}

bool Storyboard::contains(const QString &storyboard, const QString &identifier)
{
    return screens().contains({storyboard, identifier});
}

ViewController *Storyboard::instantiate(const QString &storyboard, const QString &identifier)
{
    const auto it = screens().constFind({storyboard, identifier});
    // A registered but empty factory counts as missing, just like an unknown key.
    ViewController *screen = it != screens().constEnd() && *it ? (*it)() : nullptr;
    if (!screen) {
        qCWarning(lcUI).noquote() << QStringLiteral("Storyboard: no screen \"%1\" in storyboard \"%2\"")
                                         .arg(identifier, storyboard);
        return nullptr;
    }
    screen->m_storyboardName = storyboard;
    screen->m_storyboardIdentifier = identifier;
    return screen;
}

ViewController *Storyboard::instantiateInitial(const QString &storyboard)
{
    const auto it = screens().constFind({storyboard, kInitial});
    ViewController *screen = it != screens().constEnd() && *it ? (*it)() : nullptr;
    if (!screen) {
        qCWarning(lcUI).noquote()
            << QStringLiteral("Storyboard: no initial screen in storyboard \"%1\"").arg(storyboard);
        return nullptr;
    }
    // Only the storyboard name is set here; the identifier stays as the factory left it.
    screen->m_storyboardName = storyboard;
    return screen;
}

void Storyboard::registerSegue(const QString &source, const QString &identifier, Factory destination,
                               StoryboardSegue::Performer performer)
{
    segues().insert({source, identifier}, Segue{std::move(destination), std::move(performer)});
}

bool Storyboard::performSegue(ViewController *source, const QString &identifier, QObject *sender)
{
    if (!source)
        return false;
    // The search order is the storyboard identifier, then the class, then each base class. For
    // example, a LoginViewController registered as "login" finds a segue under "login" before one
    // under "LoginViewController" or "ViewController".
    QStringList names;
    if (!source->storyboardIdentifier().isEmpty())
        names << source->storyboardIdentifier();
    for (const QMetaObject *meta = source->metaObject(); meta; meta = meta->superClass())
        names << QString::fromLatin1(meta->className());
    const Segue *segue = nullptr;
    for (const QString &name : std::as_const(names)) {
        const auto it = segues().constFind({name, identifier});
        if (it != segues().constEnd()) {
            segue = &*it;
            break;
        }
    }
    if (!segue || !segue->destination) {
        qCWarning(lcUI).noquote() << QStringLiteral("Storyboard: %1 has no segue \"%2\"")
                                         .arg(QString::fromLatin1(source->metaObject()->className()),
                                              identifier);
        return false;
    }
    // The copy is taken before any call out, because a hook that registers a segue can rehash the
    // table and leave the pointer dangling.
    const Segue copy = *segue; // the hooks may register more segues
    ViewController *destination = copy.destination();
    if (!destination) {
        qCWarning(lcUI).noquote()
            << QStringLiteral("Storyboard: segue \"%1\" made no screen").arg(identifier);
        return false;
    }
    // Lives only for this call and holds both screens through QPointer.
    StoryboardSegue run(identifier, source, destination);
    // The source sees both screens before the destination is shown, so it can configure the
    // destination here.
    source->prepareForSegue(&run, sender);
    if (copy.performer)
        copy.performer(run);
    return true;
}
