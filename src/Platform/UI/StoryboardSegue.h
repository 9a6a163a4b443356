#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class ViewController;

// One run of a segue: the source screen, the new destination screen and the identifier. The performer
// registered with the segue shows the destination (and takes ownership of it).
class StoryboardSegue
{
public:
    using Performer = std::function<void(StoryboardSegue &segue)>;

    StoryboardSegue(const QString &identifier, ViewController *source, ViewController *destination);

    QString identifier() const { return m_identifier; }
    ViewController *sourceViewController() const { return m_source; }
    ViewController *destinationViewController() const { return m_destination; }

    // Pushes the destination onto the source's navigation controller, animated; a source outside a
    // navigation stack presents it instead.
    static Performer push();
    // Presents the destination modally, animated.
    static Performer present();

private:
    QString m_identifier;
    QPointer<ViewController> m_source;
    QPointer<ViewController> m_destination;
};
