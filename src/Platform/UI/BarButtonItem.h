#pragma once

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

// An item of a navigation bar: a title, an icon or a custom view, with a handler run when it is tapped.
// A custom view belongs to the item (deleted with it); the bar shows it while the item is on the bar.
class BarButtonItem : public QObject
{
    Q_OBJECT
public:
    enum Style { Plain, Bordered, Done }; // Done draws the title bold

    using Handler = std::function<void()>;

    explicit BarButtonItem(const QString &title, Style style = Plain, Handler handler = {},
                           QObject *parent = nullptr);
    explicit BarButtonItem(const QIcon &icon, Style style = Plain, Handler handler = {},
                           QObject *parent = nullptr);
    explicit BarButtonItem(QWidget *customView, QObject *parent = nullptr);
    ~BarButtonItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QIcon icon() const { return m_icon; }
    void setIcon(const QIcon &icon);
    Style style() const { return m_style; }
    void setStyle(Style style);
    QWidget *customView() const { return m_customView; }

    // Invalid means the bar's tint colour.
    QColor tintColor() const { return m_tintColor; }
    void setTintColor(const QColor &color);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Runs the handler and emits triggered(), as a tap does.
    void trigger();

signals:
    void triggered();
    void changed();

private:
    QString m_title;
    QIcon m_icon;
    Style m_style = Plain;
    QPointer<QWidget> m_customView;
    QColor m_tintColor;
    bool m_enabled = true;
    Handler m_handler;
};
