/*
 * Reads and writes text on the application clipboard, doing nothing or returning empty text when
 * there is none; secret text also carries a password-manager hint.
 */
#include "ClipboardPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void ClipboardPasteboard::setString(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QString ClipboardPasteboard::string() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

QMimeData *ClipboardPasteboard::secretMimeData(const QString &text)
{
    // The data has no parent: setSecretString hands it to QClipboard::setMimeData, which takes
    // ownership, so any other caller owns what it gets.
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    return data;
}

void ClipboardPasteboard::setSecretString(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(secretMimeData(text));
}
