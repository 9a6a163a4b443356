#pragma once

// Stand-in for the launch image until it is built: no picture is stored or shown yet, so
// showLaunchImage() answers false. Tests that need the launch sequence with a shown picture set the
// answer with setStandInAnswer().
class LaunchImageManager
{
public:
    static LaunchImageManager *manager();

    // Shows the stored launch picture over the root screen; answers whether one is shown.
    bool showLaunchImage();

    void setStandInAnswer(bool shown) { m_standInAnswer = shown; }

private:
    LaunchImageManager() = default;
    bool m_standInAnswer = false;
};
