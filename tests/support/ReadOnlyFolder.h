#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace sorel_test {

// A folder in which the calling thread can create no file: made with mode 0555 and, while the
// process runs as root (whom file modes do not bind), with the thread's capabilities to override
// them dropped until the object goes. The folder is made writable again at the end.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path) : path_(path)
    {
        QDir().mkpath(path_);
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                         QFileDevice::ReadOther | QFileDevice::ExeOther);
        if (geteuid() == 0 && capabilities(saved_)) {
            __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
            reduced[0].effective &= ~(capBit(CAP_DAC_OVERRIDE) | capBit(CAP_DAC_READ_SEARCH));
            dropped_ = setCapabilities(reduced);
        }
    }
    ~ReadOnlyFolder()
    {
        if (dropped_)
            setCapabilities(saved_);
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    const QString& path() const { return path_; }

private:
    static __u32 capBit(int capability) { return 1u << capability; }
    // The calling thread's capability sets; capget and capset act on one thread.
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

    QString path_;
    __user_cap_data_struct saved_[2] = {};
    bool dropped_ = false;
};

} // namespace sorel_test
