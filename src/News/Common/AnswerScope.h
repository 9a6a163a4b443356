#pragma once

#include <QPointer>
#include <QString>

#include <memory>
#include <utility>

// A counter of what a screen or object refreshes (a list, a set-up): each new request of it starts a
// new generation, so the answers of the earlier ones can be told apart. Copies share one counter.
class Generation
{
public:
    // Starts a new generation and gives it.
    quint64 advance() { return ++*m_value; }
    quint64 current() const { return *m_value; }

private:
    friend class AnswerScope;
    std::shared_ptr<quint64> m_value = std::make_shared<quint64>(0);
};

// Whom a request's answer belongs to. An answer (or a failure) reaches its handler only while its
// scope still holds:
// - the object that asked still exists (a screen that was closed hears nothing);
// - with sameUser(), the session still has the reader who was signed in when it asked (no one's answer
//   lands after their sign-out, or on another reader);
// - with newest() or current(), no newer request of the same generation was asked since.
// An answer whose scope no longer holds is also never stored as the offline copy (see APIClient).
//
// What must happen whatever becomes of the screen (the balance after an order the service took, the
// message of that order) is done by the session or the service, not by a scoped handler.
class AnswerScope
{
public:
    // A scope that always holds.
    AnswerScope() = default;
    explicit AnswerScope(const QObject *asker);

    // Holds only while the reader signed in now (or nobody, when nobody is) is still the session's.
    AnswerScope &sameUser();
    // Starts a new generation: holds only while no newer one is started.
    AnswerScope &newest(Generation &generation);
    // Holds only while the generation current now is the newest.
    AnswerScope &current(const Generation &generation);

    bool holds() const;

    // The handler, run only while the scope holds (with any arguments).
    template <typename Handler> auto bind(Handler handler) const
    {
        return [scope = *this, handler = std::move(handler)](auto &&...arguments) {
            if (scope.holds())
                handler(std::forward<decltype(arguments)>(arguments)...);
        };
    }

private:
    bool m_hasAsker = false;
    QPointer<const QObject> m_asker;
    bool m_hasUser = false;
    QString m_uid;
    QString m_token;
    std::shared_ptr<const quint64> m_generation;
    quint64 m_generationValue = 0;
};
