// File permissions that bind this thread even when the tests run as root
// (as CI does): while a FilePermissionsBind lives, the calling thread lacks
// the capabilities that let root pass them (CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH, CAP_FOWNER), so a folder without write permission
// refuses its files as it does for anyone else. A process that is not root
// has none of them and is left as it is. Linux only; elsewhere binds()
// answers whether the process is not root.
#pragma once

#if defined(__linux__)
#include <linux/capability.h>
#include <sys/syscall.h>
#endif
#include <unistd.h>

class FilePermissionsBind
{
public:
    FilePermissionsBind()
    {
#if defined(__linux__)
        if (geteuid() != 0)
            return;
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 }; // 0: this thread
        if (syscall(SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct without[2] = { saved[0], saved[1] };
        without[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        lowered = syscall(SYS_capset, &header, without) == 0;
#endif
    }

    ~FilePermissionsBind()
    {
#if defined(__linux__)
        if (lowered)
        {
            __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
            syscall(SYS_capset, &header, saved);
        }
#endif
    }

    // Whether permissions bind this thread now.
    bool binds() const { return geteuid() != 0 || lowered; }

    FilePermissionsBind(const FilePermissionsBind&) = delete;
    FilePermissionsBind& operator=(const FilePermissionsBind&) = delete;

private:
    bool lowered = false;
#if defined(__linux__)
    __user_cap_data_struct saved[2] = {};
#endif
};
