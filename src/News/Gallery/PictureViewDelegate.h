#pragma once

class PictureViewController;

// Told when a picture page comes on screen.
class PictureViewDelegate
{
public:
    virtual ~PictureViewDelegate() = default;
    virtual void pictureWillAppearInPicViewController(PictureViewController *page) = 0;
};
