/*
 * Draws the mine tab's user header from the shared QXUser session and routes its taps. The
 * constructor makes the avatar, name, points and login button once and lays them out. bindData
 * rereads the session on each call: a signed-in user gets the avatar, name and points, and a
 * signed-out one gets only the default avatar and the login button. The avatar's tap is armed only
 * while signed in. startAvatarUpload gives the chosen picture to the cell and the new address to
 * QXUser, which is then saved.
 */
#include "UserInfoCell.h"

#include "Gallery/UploadImageManager.h"

#include "Common/AvatarImageView.h"
#include "Common/QXCommon.h"
#include "Common/QXUser.h"

#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/Window.h"

#include <QIcon>
#include <QPointer>

namespace {
// The avatar is square: this side sets its size, its vertical centring and the pixel size of the
// default picture.
constexpr int kAvatarSide = 70;
// The left edge shared by the name, the points and the login button, past the avatar's 20 pt
// margin and 70 pt side.
constexpr int kTextLeft = 105;
} // namespace

UserInfoCell::UserInfoCell(QWidget *parent)
    : TableViewCell(Style::Default, QStringLiteral("UserInfoCell"), parent)
{
    setSelectionStyle(SelectionStyle::None);
    m_avatar = new AvatarImageView(contentView());
    m_avatar->resize(kAvatarSide, kAvatarSide);

    m_nameLabel = new Label(contentView());
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameLabel->setFontSize(17, QFont::Bold);
    m_nameLabel->setTextColor(Qt::black);

    m_pointsLabel = new Label(contentView());
    m_pointsLabel->setObjectName(QStringLiteral("pointsLabel"));
    m_pointsLabel->setFontSize(14);
    m_pointsLabel->setTextColor(QColor(128, 128, 128));

    m_loginBtn = new Button(Button::Custom, contentView());
    m_loginBtn->setObjectName(QStringLiteral("loginBtn"));
    m_loginBtn->setTitle(QStringLiteral("登录/注册"));
    m_loginBtn->setTitleColor(QColor(40, 32, 73));
    m_loginBtn->setContentLeftInset(0); // the title starts at the button's left edge, under the name
    m_loginBtn->setHandler([this] { login(); });
    // Gives the children a place at once, at the cell's starting size.
    layoutSubviews();
}

QPixmap UserInfoCell::defaultAvatar()
{
    // Rendered at twice the avatar side, 140 x 140 px.
    return QIcon(QStringLiteral(":/mine/defaultavatar.svg")).pixmap(kAvatarSide * 2, kAvatarSide * 2);
}

void UserInfoCell::bindData(const QVariantMap &)
{
    QXUser *user = QXUser::sharedInstance();
    const bool signedIn = user->getIsLoged();
    if (signedIn) {
        m_avatar->setImageWithURL(user->avatar(), defaultAvatar());
        m_avatar->setTapHandler([this](AvatarImageView *) { startAvatarUpload(); });
        m_nameLabel->setText(user->name());
        m_pointsLabel->setText(QStringLiteral("积分: %1积分").arg(user->points()));
    } else {
        // Any picture still loading from a signed-in binding is cancelled before the default is
        // set, so the default is what stays.
        m_avatar->cancelCurrentImageLoad();
        m_avatar->setImage(defaultAvatar());
        // An empty handler replaces the upload handler, so a tap while signed out does nothing.
        m_avatar->setTapHandler([](AvatarImageView *) {});
    }
    // The name and points labels keep their last texts while hidden; on sign-out only their
    // visibility changes.
    m_nameLabel->setVisible(signedIn);
    m_pointsLabel->setVisible(signedIn);
    m_loginBtn->setVisible(!signedIn);
}

void UserInfoCell::login()
{
    QXCommon::presentLoginViewController();
}

void UserInfoCell::startAvatarUpload()
{
    UploadImageManager *manager = UploadImageManager::manager();
    manager->setMaxImagesCount(1);
    Window *window = Window::current();
    // The sheet's callback may run after the cell is gone, so the cell is held through a QPointer
    // and only the avatar update is skipped when it is null.
    const QPointer<UserInfoCell> cell(this);
    manager->showUploadImageActionSheetInViewController(
        window ? window->rootViewController() : nullptr, UploadImageManager::Avatar,
        [cell](const QVariantList &results) {
            // An empty result leaves both the picture and the session unchanged.
            if (results.isEmpty())
                return;
            const QVariantMap first = results.first().toMap();
            if (cell)
                cell->m_avatar->setImage(first.value(QStringLiteral("img")).value<QImage>());
            // The session is updated and saved even when the cell no longer exists, so the next
            // bindData shows the new address.
            QXUser *user = QXUser::sharedInstance();
            user->setAvatar(first.value(QStringLiteral("url")).toString());
            user->save();
        },
        [](const QVariantList &) {});
}

void UserInfoCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    if (!m_avatar)
        return;
    const int h = contentView()->height();
    // The width right of kTextLeft less a 15 pt margin, never below zero: a 375 pt row gives 375 -
    // 105 - 15 = 255.
    const int textWidth = std::max(0, contentView()->width() - kTextLeft - 15);
    m_avatar->move(20, (h - kAvatarSide) / 2);
    // The name and points sit on either side of the middle: on a 135 pt row h / 2 is 67, so the
    // name spans 39 to 63 and the points 73 to 93.
    m_nameLabel->setGeometry(kTextLeft, h / 2 - 28, textWidth, 24);
    m_pointsLabel->setGeometry(kTextLeft, h / 2 + 6, textWidth, 20);
    // Vertically centred and at most 120 pt wide: on a 135 pt row its top is (135 - 36) / 2 = 49.
    m_loginBtn->setGeometry(kTextLeft, (h - 36) / 2, std::min(textWidth, 120), 36);
}
