#pragma once

#include "tests/support/FileModesBind.h"

#include <QFile>
#include <QString>

#include <memory>

namespace sorel_test {

// An existing file the calling thread cannot open for writing: mode 0444 and, while the process
// runs as root, file modes binding the thread until the object goes. What the thread opens
// meanwhile stays read-only after it; the file is made writable again at the end.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& path) : path_(path)
    {
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                         QFileDevice::ReadOther);
        binding_ = std::make_unique<FileModesBind>();
    }
    ~ReadOnlyFile()
    {
        binding_.reset();
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

private:
    QString path_;
    std::unique_ptr<FileModesBind> binding_;
};

} // namespace sorel_test
