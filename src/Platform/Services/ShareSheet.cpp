/*
 * Builds the share sheet's panel of platform buttons and a cancel button, and keeps every way of
 * closing to a single outcome. Each close goes through hide(). tap() sets m_done before hiding, so
 * willHide() emits cancelled() only when no platform was chosen, and didHide() deletes the sheet
 * once it has faded.
 */
#include "ShareSheet.h"

#include "Services/SocialClient.h"
#include "UI/Window.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Buttons fill rows of four: button i goes to row i / 4, column i % 4. The seven platforms
// therefore take two rows, one of 4 and one of 3.
constexpr int columns = 4;
}

ShareSheet::ShareSheet(const QStringList &platforms, QWidget *window)
    : OverlayWindow(QColor(0, 0, 0, 100)), m_platforms(platforms)
{
    setObjectName(QStringLiteral("ShareSheet"));
    setTapToHide(true);
    // Over the client's window the sheet joins its overlay layer; over any other widget it covers that
    // widget's window.
    auto *clientWindow = qobject_cast<Window *>(window);
    m_host = clientWindow ? clientWindow->overlayLayer() : window;

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("ShareSheetPanel"));
    m_panel->setAutoFillBackground(true);
    QPalette palette = m_panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    m_panel->setPalette(palette);

    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(12, 16, 12, 12);
    panelLayout->setSpacing(12);
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    QFont font = this->font();
    font.setPixelSize(13);
    for (int i = 0; i < m_platforms.size(); ++i) {
        auto *button = new QPushButton(SocialClient::platformTitle(m_platforms.at(i)), m_panel);
        button->setFont(font);
        button->setFlat(true);
        button->setMinimumHeight(56);
        // Reached by Tab (and pressed by Space); a click leaves the focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
        // The index is captured rather than the name, so tap() looks the platform up again and
        // range-checks it.
        connect(button, &QPushButton::clicked, this, [this, i] { tap(i); });
        grid->addWidget(button, i / columns, i % columns);
        m_buttons << button;
    }
    panelLayout->addLayout(grid);
    auto *cancelButton = new QPushButton(QStringLiteral("取消"), m_panel);
    cancelButton->setObjectName(QStringLiteral("ShareSheetCancel"));
    QFont cancelFont = font;
    cancelFont.setPixelSize(16);
    cancelButton->setFont(cancelFont);
    cancelButton->setMinimumHeight(44);
    cancelButton->setFocusPolicy(Qt::TabFocus);
    connect(cancelButton, &QPushButton::clicked, this, &ShareSheet::cancel);
    panelLayout->addWidget(cancelButton);
    // The sheet is sized to its host so the dimming covers it. With no host (a null window, or a
    // host already deleted), it takes the window default size.
    resize(m_host ? m_host->size() : Window::kDefaultSize);
}

QWidget *ShareSheet::hostLayer() const
{
    return m_host;
}

void ShareSheet::tap(int index)
{
    // A second tap, or a tap after a cancel, is ignored because m_done is already set. Setting
    // m_done before hide() keeps willHide() from also emitting cancelled().
    if (m_done || index < 0 || index >= m_platforms.size())
        return;
    m_done = true;
    const QString platform = m_platforms.at(index);
    hide();
    emit chosen(platform);
}

void ShareSheet::cancel()
{
    if (!m_done)
        hide();
}

void ShareSheet::willHide()
{
    // Every way of closing that chose no platform (取消, a tap on the dimmed part, Esc) cancels.
    if (m_done)
        return;
    m_done = true;
    emit cancelled();
}

void ShareSheet::didHide()
{
    deleteLater();
}

void ShareSheet::resizeEvent(QResizeEvent *event)
{
    OverlayWindow::resizeEvent(event);
    const int panelHeight = m_panel->sizeHint().height();
    // The panel is pinned to the bottom edge at its preferred height on every resize. For example,
    // a sheet 600 high with a panel hint of 200 puts the panel from y 400 to y 600.
    m_panel->setGeometry(0, height() - panelHeight, width(), panelHeight);
}
