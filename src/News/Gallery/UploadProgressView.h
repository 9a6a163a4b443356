#pragma once

#include "ProgressCardCover.h"

#include <QPointer>
#include <QString>

#include <functional>

class Button;
class Label;
class ProgressView;

// The card shown while pictures upload: a dimmed cover (black at 50 %) over the given view with a
// white card in its middle holding the title, a progress bar and the cancel button. One shared
// view (shareInstance()), made on first use.
class UploadProgressView : public ProgressCardCover
{
    Q_OBJECT
public:
    using CancelHandler = std::function<void(UploadProgressView *)>;

    static UploadProgressView *shareInstance();

    // Covers view, keeps the handler, shows the title and sets the progress to 0 at once.
    void showWithTitle(const QString &title, QWidget *view, CancelHandler cancelHandler);
    // Clamped to 0..1.
    void setProgress(qreal progress, bool animated);
    // Drops the handler and takes the view off screen.
    void hide();
    // The cancel button's action: the handler with this view, when one is set.
    void cancel();

    ProgressView *uploadProgressView() const { return m_progress; }
    Label *titleLabel() const { return m_titleLabel; }
    Button *cancelBtn() const { return m_cancelBtn; }

private:
    UploadProgressView();

    ProgressView *m_progress = nullptr;
    Label *m_titleLabel = nullptr;
    Button *m_cancelBtn = nullptr;
    CancelHandler m_cancelHandler;
};
