#include "LaunchImageManager.h"

LaunchImageManager *LaunchImageManager::manager()
{
    static LaunchImageManager *manager = new LaunchImageManager; // lives for the whole process
    return manager;
}

bool LaunchImageManager::showLaunchImage()
{
    return m_standInAnswer;
}
