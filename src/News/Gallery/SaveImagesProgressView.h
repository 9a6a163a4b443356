#pragma once

#include "ProgressCardCover.h"

class Label;
class ProgressView;

// The card that follows a save run of album pictures: a title, a progress bar and a progress text on
// a rounded card in the middle of half-transparent black that covers the view it is shown in. It has
// no cancel control. One card serves the whole client (shareInstance()).
class SaveImagesProgressView : public ProgressCardCover
{
    Q_OBJECT
public:
    static SaveImagesProgressView *shareInstance();

    ProgressView *uploadProgressView() const { return m_uploadProgressView; }
    Label *titleLabel() const { return m_titleLabel; }
    Label *progressTitleLabel() const { return m_progressTitleLabel; }

    // Covers view with the card: the title set, the progress at 0 (not animated).
    void showWithTitle(const QString &title, QWidget *view);
    void setProgress(qreal progress, bool animated);
    void setProgressTitle(const QString &title);
    // Takes the card off the view it covers.
    void hide();
    // Whether the card covers a view.
    bool isShown() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    SaveImagesProgressView();

    ProgressView *m_uploadProgressView;
    Label *m_titleLabel;
    Label *m_progressTitleLabel;
};
