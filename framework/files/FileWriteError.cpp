/*
 * Picks the error text of a failed write, after a retry if needed.
 */
#include "framework/files/FileWriteError.h"

#include <QFileDevice>

namespace zor {

QString fileWriteError(QFileDevice& file)
{
    if (file.error() == QFileDevice::WriteError && file.isOpen())
        file.flush();
    return file.errorString();
}

} // namespace zor
