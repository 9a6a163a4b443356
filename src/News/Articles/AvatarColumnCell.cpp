/*
 * Builds and fills one row of the column list. The constructor makes the avatar, name, picture,
 * title and date views once. bindData sets their texts and starts both picture loads.
 * prepareForReuse cancels and clears both pictures, so a reused row shows no picture from its
 * previous entry. layoutSubviews places everything from the content view's size, and the picture's
 * width follows its height.
 */
#include "AvatarColumnCell.h"

#include "Foundation/Json.h"

#include <QDateTime>
#include <QJsonValue>

AvatarColumnCell::AvatarColumnCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    m_avatarImageView = new AvatarImageView(contentView());
    m_avatarImageView->setBorder(3, QColor(202, 202, 202));
    m_avatarImageView->setContentMode(ImageView::ScaleAspectFill);
    m_nickNameLabel = new Label(contentView());
    m_nickNameLabel->setFontSize(15, QFont::Bold);
    m_nickNameLabel->setTextColor(QColor(40, 32, 73));
    m_newsImageView = new ImageView(contentView());
    m_newsImageView->setContentMode(ImageView::ScaleAspectFill);
    m_newsTitleLabel = new Label(contentView());
    m_newsTitleLabel->setFontSize(14);
    m_newsTitleLabel->setNumberOfLines(2);
    m_newsTitleLabel->setTextColor(QColor(18, 18, 18));
    m_sendDateLabel = new Label(contentView());
    m_sendDateLabel->setFontSize(12);
    m_sendDateLabel->setTextColor(QColor(153, 153, 153));
}

QString AvatarColumnCell::dateText(const QVariant &senddate)
{
    bool ok = false;
    // The value goes through its text and is trimmed, so a number, a numeric text and " 1700000000
    // " all parse; "abc" or a missing value gives "".
    const qint64 seconds = Json::string(QJsonValue::fromVariant(senddate)).trimmed().toLongLong(&ok);
    if (!ok)
        return QString();
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy.MM.dd"));
}

void AvatarColumnCell::bindData(const QVariantMap &data)
{
    m_newsImageView->setImageWithURL(Json::string(data, QStringLiteral("litpic")));
    m_avatarImageView->setImageWithURL(Json::string(data, QStringLiteral("face")));
    m_newsTitleLabel->setText(Json::string(data, QStringLiteral("title")));
    m_nickNameLabel->setText(Json::string(data, QStringLiteral("writer")));
    // An unparsable date sets "" and so replaces the previous row's date instead of leaving it.
    m_sendDateLabel->setText(dateText(data.value(QStringLiteral("senddate"))));
}

void AvatarColumnCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    // Each load is cancelled before its picture is cleared, so a late answer for the old address
    // does not fill the cleared view.
    m_newsImageView->cancelCurrentImageLoad();
    m_newsImageView->setImage(QPixmap());
    m_avatarImageView->cancelCurrentImageLoad();
    m_avatarImageView->setImage(QPixmap());
}

void AvatarColumnCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const int width = contentView()->width();
    const int height = contentView()->height();
    // Avatar and name at the top, the article's picture, title and date below them.
    m_avatarImageView->setGeometry(15, 10, 40, 40);
    m_nickNameLabel->setGeometry(65, 10, width - 80, 40);
    const int pictureTop = 60;
    // The picture fills the height below the 60 pt top, less a 10 pt bottom margin, never
    // negative, and is 4:3 wide: a 150 pt row gives 80 pt high and 320 / 3 = 106 pt wide.
    const int pictureHeight = qMax(0, height - pictureTop - 10);
    const int pictureWidth = pictureHeight * 4 / 3;
    m_newsImageView->setGeometry(15, pictureTop, pictureWidth, pictureHeight);
    // The title and date start 10 pt right of the picture: with a 106 pt picture that is 15 + 106
    // + 10 = 131.
    const int textLeft = 15 + pictureWidth + 10;
    m_newsTitleLabel->setGeometry(textLeft, pictureTop, width - textLeft - 15, 40);
    // The date line is 16 pt high and ends where the picture ends.
    m_sendDateLabel->setGeometry(textLeft, pictureTop + pictureHeight - 16, width - textLeft - 15, 16);
}
