#pragma once

#include "tests/support/FileModesBind.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <memory>

namespace sorel_test {

// A folder in which the calling thread can create no file: made with mode 0555 and, while the
// process runs as root, with file modes binding the thread until the object goes. The folder is
// made writable again at the end.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path) : path_(path)
    {
        QDir().mkpath(path_);
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                         QFileDevice::ReadOther | QFileDevice::ExeOther);
        binding_ = std::make_unique<FileModesBind>();
    }
    ~ReadOnlyFolder()
    {
        binding_.reset();
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    const QString& path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<FileModesBind> binding_;
};

} // namespace sorel_test
