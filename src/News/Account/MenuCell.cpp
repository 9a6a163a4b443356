/*
 * Styles a transparent menu row with no selection look and white text. It fills the icon and title
 * from a map, and shows nothing for a value that is not a string.
 */
#include "MenuCell.h"

#include "UI/Label.h"

#include <QIcon>
#include <QLabel>

MenuCell::MenuCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    textLabel()->setTextColor(Qt::white);
}

void MenuCell::bindData(const QVariantMap &data)
{
    const QVariant image = data.value(QStringLiteral("image"));
    const QVariant title = data.value(QStringLiteral("title"));
    const QString name = image.typeId() == QMetaType::QString ? image.toString() : QString();
    // An image of "share" loads ":/more/share.svg" at 24 x 24; an empty or non-string image clears
    // the picture.
    imageView()->setPixmap(name.isEmpty() ? QPixmap()
                                          : QIcon(QStringLiteral(":/more/%1.svg").arg(name)).pixmap(24, 24));
    textLabel()->setText(title.typeId() == QMetaType::QString ? title.toString() : QString());
}
