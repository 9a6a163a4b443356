#pragma once

#include "UI/TableViewCell.h"

#include <QVariantMap>

class AvatarImageView;
class Button;
class Label;

// The user header of the mine tab: the round avatar, the name and the point balance of the signed-in
// user, or a login button. A tap on the avatar of a signed-in user replaces the avatar with a picture
// from the camera or the photo library.
class UserInfoCell : public TableViewCell
{
    Q_OBJECT
public:
    static constexpr int kHeight = 135;

    explicit UserInfoCell(QWidget *parent = nullptr);

    // Reads the session; the argument is not used.
    void bindData(const QVariantMap &data = {});
    // The login button's action: the login screen.
    void login();
    // The avatar's tap while signed in: the source sheet of an avatar upload.
    void startAvatarUpload();

    AvatarImageView *avatorImageV() const { return m_avatar; }
    Label *nameLabel() const { return m_nameLabel; }
    Label *pointsLabel() const { return m_pointsLabel; }
    Button *loginBtn() const { return m_loginBtn; }

    // The avatar shown before a picture arrives and while signed out.
    static QPixmap defaultAvatar();

protected:
    void layoutSubviews() override;

private:
    AvatarImageView *m_avatar = nullptr;
    Label *m_nameLabel = nullptr;
    Label *m_pointsLabel = nullptr;
    Button *m_loginBtn = nullptr;
};
