#include "TestDataFolder.h"

#include "Foundation/DataFolder.h"
#include "Foundation/UserDefaults.h"

TestDataFolder::TestDataFolder()
{
    DataFolder::setRoot(m_dir.path());
    UserDefaults::resetStandard();
}

TestDataFolder::~TestDataFolder()
{
    UserDefaults::resetStandard();
    DataFolder::setRoot(QString());
}
