#pragma once

class RelevantPicViewController;

// Told when the related-sets page comes on screen (true) and goes off it (false).
class RelevantPictureViewDelegate
{
public:
    virtual ~RelevantPictureViewDelegate() = default;
    virtual void relevantPictureViewControllerWillShow(bool show) = 0;
};
