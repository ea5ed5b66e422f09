#pragma once

#include <QString>

class QFileDevice;

namespace zor {

// The system's text of why a write to file failed (for example "No space left on device").
// A write the file refused reads as an unknown error until the file tries its buffer again, so
// an open file does that first; call it after a write, open or commit that failed, before the
// writing is cancelled.
QString fileWriteError(QFileDevice& file);

} // namespace zor
