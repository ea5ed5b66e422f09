/*
 * Produces capture histories one at a time by changing codes in place, counting up from the last
 * occasion. reset sets the first history and next steps to the following one, with position
 * remembering where to begin.
 */
#include "numerics/statistics/CaptureHistoryIterator.h"

#include "numerics/statistics/HistoryCode.h"

namespace zor {

CaptureHistoryIterator::CaptureHistoryIterator(int lastIndex, int releaseIndex)
    : lastIndex(lastIndex), releaseIndex(releaseIndex), codes(), position(lastIndex)
{
    reset();
}

void CaptureHistoryIterator::reset()
{
    codes = QVector<int>(lastIndex >= 0 ? lastIndex + 1 : 0, NotDetected);
    if (releaseIndex >= 0 && releaseIndex < codes.size())
        codes[releaseIndex] = DetectedContinuing;
    position = lastIndex;
}

void CaptureHistoryIterator::next()
{
    if (codes.isEmpty())
        return;
    // An odometer over the codes: each position carries into the one before it.
    int p = position;
    // With release 0 and last index 3 the sequence starts 1000, 1001, 1010, 1011, 1020, 1100.
    while (true) {
        // A carry that reaches the release means that all histories have been produced.
        if (p <= releaseIndex || p < 0 || p >= codes.size()) {
            codes.clear();
            return;
        }
        int& code = codes[p];
        if (p == lastIndex) {
            if (code == NotDetected) {
                code = DetectedContinuing;
                return;
            }
            code = NotDetected;
        } else if (code == NotDetected) {
            code = DetectedContinuing;
            return;
        } else if (code == DetectedContinuing) {
            // Zeros after a 2 stay; the next step starts at this 2.
            code = DetectedRemoved;
            position = p;
            return;
        } else {
            code = NotDetected;
            // This 2 is gone, so the occasions after it vary again, starting from the last.
            position = lastIndex;
        }
        --p;
    }
}

} // namespace zor
