#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace sorel_test {

// While alive, file modes bind the calling thread even when the process runs as root (whom they
// do not bind otherwise): the thread's capabilities to override them are dropped until the object
// goes. capget and capset act on one thread, so other threads keep theirs.
class FileModesBind {
public:
    FileModesBind()
    {
        if (geteuid() == 0 && capabilities(saved_)) {
            __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
            reduced[0].effective &= ~(capBit(CAP_DAC_OVERRIDE) | capBit(CAP_DAC_READ_SEARCH));
            dropped_ = setCapabilities(reduced);
        }
    }
    ~FileModesBind()
    {
        if (dropped_)
            setCapabilities(saved_);
    }
    FileModesBind(const FileModesBind&) = delete;
    FileModesBind& operator=(const FileModesBind&) = delete;

private:
    static __u32 capBit(int capability) { return 1u << capability; }
    static bool capabilities(__user_cap_data_struct* data)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capget, &header, data) == 0;
    }
    static bool setCapabilities(__user_cap_data_struct* data)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capset, &header, data) == 0;
    }

    __user_cap_data_struct saved_[2] = {};
    bool dropped_ = false;
};

} // namespace sorel_test
