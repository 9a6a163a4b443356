/*
 * Implements the checks of an AnswerScope. The constructor and the builders record the asker, the
 * signed-in uid and token, or a shared generation counter and its value, and holds() compares each
 * recorded item with its current state.
 */
#include "AnswerScope.h"

#include "QXUser.h"

AnswerScope::AnswerScope(const QObject *asker) : m_hasAsker(true), m_asker(asker) {}

AnswerScope &AnswerScope::sameUser()
{
    const QXUser *user = QXUser::sharedInstance();
    m_hasUser = true;
    m_uid = user->uid();
    m_token = user->token();
    return *this;
}

AnswerScope &AnswerScope::newest(Generation &generation)
{
    // Keeping the shared counter means that a later advance() through any copy of the Generation
    // makes this scope stop holding.
    m_generationValue = generation.advance();
    m_generation = generation.m_value;
    return *this;
}

AnswerScope &AnswerScope::current(const Generation &generation)
{
    m_generationValue = generation.current();
    m_generation = generation.m_value;
    return *this;
}

bool AnswerScope::holds() const
{
    if (m_hasAsker && !m_asker)
        return false;
    if (m_generation && *m_generation != m_generationValue)
        return false;
    if (m_hasUser) {
        // A new sign-in, even of the same account, is a new session: its token differs.
        const QXUser *user = QXUser::sharedInstance();
        if (user->uid() != m_uid || user->token() != m_token)
            return false;
    }
    return true;
}
