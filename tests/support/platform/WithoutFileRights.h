#pragma once

#include <linux/capability.h>

// Without the rights that let root read and write any file, so that a file's mode keeps this process
// out as it keeps out any other user (nothing changes for other users). Capabilities belong to a
// thread: threads started meanwhile inherit the reduced set, the rest keep theirs. The rights come
// back when the object goes.
class WithoutFileRights
{
public:
    WithoutFileRights();
    ~WithoutFileRights();
    WithoutFileRights(const WithoutFileRights &) = delete;
    WithoutFileRights &operator=(const WithoutFileRights &) = delete;

private:
    __user_cap_data_struct m_saved[2] = {};
    bool m_dropped = false;
};
