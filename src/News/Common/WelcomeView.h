#pragma once

#include "UI/ScrollView.h"

class Button;

// The first-run guide: pages side by side on a paging scroll view without bouncing, and on the last
// page the done button, which stores the application version under "APPGuide" and removes the guide.
// The pages are drawn by the client itself (the tab icons on the bar colour). A guide always has at
// least one page, so the done button can always be reached.
class WelcomeView : public ScrollView
{
    Q_OBJECT
public:
    static constexpr int kPageCount = 3;

    explicit WelcomeView(const QRect &frame, QWidget *parent = nullptr);

    int pageCount() const { return m_pageCount; }
    Button *doneButton() const { return m_doneButton; }
    // The done button's action.
    void onDoneButtonPressed();

private:
    int m_pageCount = 0;
    Button *m_doneButton = nullptr;
};
