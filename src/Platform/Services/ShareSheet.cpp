#include "ShareSheet.h"

#include "Services/SocialClient.h"

#include <QEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int columns = 4;
}

ShareSheet::ShareSheet(const QStringList &platforms, QWidget *window)
    : QWidget(window), m_platforms(platforms)
{
    setObjectName(QStringLiteral("ShareSheet"));
    setAttribute(Qt::WA_DeleteOnClose);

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
    connect(cancelButton, &QPushButton::clicked, this, &ShareSheet::cancel);
    panelLayout->addWidget(cancelButton);

    if (window) {
        window->installEventFilter(this);
        setGeometry(window->rect());
    } else {
        resize(375, 667);
    }
    const int panelHeight = m_panel->sizeHint().height();
    m_panel->setGeometry(0, height() - panelHeight, width(), panelHeight);
    raise();
}

void ShareSheet::tap(int index)
{
    if (m_done || index < 0 || index >= m_platforms.size())
        return;
    const QString platform = m_platforms.at(index);
    finish();
    emit chosen(platform);
}

void ShareSheet::cancel()
{
    if (m_done)
        return;
    finish();
    emit cancelled();
}

void ShareSheet::finish()
{
    m_done = true;
    hide(); // a hidden sheet no longer takes the window's taps
    close();
}

bool ShareSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        const int panelHeight = m_panel->sizeHint().height();
        m_panel->setGeometry(0, height() - panelHeight, width(), panelHeight);
    }
    return QWidget::eventFilter(watched, event);
}

void ShareSheet::mousePressEvent(QMouseEvent *event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        cancel();
}

void ShareSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 100));
}
