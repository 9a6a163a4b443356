#pragma once

#include "Services/PhotoAlbum.h"

#include <QPointer>

#include <optional>
#include <vector>

// A photo album for tests: records every save and answers when told (finish()), or at once with
// the answer of setAnswerAtOnce().
class FakePhotoAlbum : public PhotoAlbum
{
public:
    struct Save
    {
        QImage image;
        QByteArray originalBytes;
        QPointer<QObject> context;
        bool hasContext = false;
        Completion completion;
        bool finished = false;
    };

    void save(const QImage &image, const QByteArray &originalBytes, QObject *context,
              Completion completion) override
    {
        saves.push_back({image, originalBytes, context, context != nullptr, std::move(completion), false});
        if (m_answerAtOnce)
            finish(int(saves.size()) - 1, *m_answerAtOnce);
    }

    // Ends save i with success or failure (once); a save whose context is gone hears nothing.
    void finish(int i, bool ok)
    {
        Save &s = saves.at(size_t(i));
        if (s.finished)
            return;
        s.finished = true;
        if (s.hasContext && !s.context)
            return;
        if (s.completion)
            s.completion(ok, ok ? QStringLiteral("/album/%1.png").arg(i) : QString());
    }

    void setAnswerAtOnce(bool ok) { m_answerAtOnce = ok; }

    std::vector<Save> saves;

private:
    std::optional<bool> m_answerAtOnce;
};
