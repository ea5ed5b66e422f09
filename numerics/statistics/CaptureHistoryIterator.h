#pragma once

#include <QVector>

namespace zor {

// Enumerates every capture history from the release at releaseIndex to lastIndex: inner
// occasions take 0, 1 or 2 (only zeros after a 2), the last occasion 0 or 1, positions before
// the release stay 0. Read codes after construction and after each next(); the sequence has
// ended when codes is empty.
struct CaptureHistoryIterator {
    int lastIndex;
    int releaseIndex;
    QVector<int> codes;
    int position; // where the next step starts

    CaptureHistoryIterator(int lastIndex, int releaseIndex);

    // Back to the first history: all zeros with 1 at the release.
    void reset();
    void next();
};

} // namespace zor
