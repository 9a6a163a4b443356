/*
 * As root, drops CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH from the calling thread's effective set,
 * and puts back the saved set on destruction only if the drop succeeded.
 */
#include "WithoutFileRights.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace {
bool capabilities(__user_cap_data_struct *data, bool set)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}
} // namespace

WithoutFileRights::WithoutFileRights()
{
    if (::geteuid() != 0 || !capabilities(m_saved, false))
        return;
    __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
    // Both bits are below 32, so they sit in the first word.
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    m_dropped = capabilities(reduced, true);
}

WithoutFileRights::~WithoutFileRights()
{
    if (m_dropped)
        capabilities(m_saved, true);
}
