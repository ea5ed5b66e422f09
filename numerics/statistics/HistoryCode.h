#pragma once

#include <QString>
#include <QVector>

namespace zor {

// One code per occasion of a capture history.
enum HistoryCode {
    NotDetected = 0,
    DetectedContinuing = 1, // detected (or released) and at large again afterwards
    DetectedRemoved = 2     // detected and the history ends here; every later code is 0
};

// The codes as decimal numbers separated by single blanks; the release code at position 0 only
// when includeFirst is true.
QString historyToString(const QVector<int>& history, bool includeFirst);

} // namespace zor
