/*
 * Numbers the cells of two releases in the order survival, capture, lambda, giving each release
 * its own parameters before the shared-from column and one common parameter from there on.
 */
#include "estimation/likelihood/PairedReleaseParameterMap.h"

#include <algorithm>

namespace sorel {

PairedReleaseParameterMap::PairedReleaseParameterMap(int occasions) : ParameterMap(2, occasions)
{
    reset();
}

void PairedReleaseParameterMap::renumber()
{
    const int columns = occasionCount();
    int n = 0;
    const auto numberColumns = [&](Cell kind, int firstColumn, int sharedFrom) {
        // Clamped so that the two loops together visit each column once. With K = 4 and survival
        // shared from column 2, column 1 takes numbers 0 and 1, column 2 takes 2 and column 3
        // takes 3.
        sharedFrom = std::max(firstColumn, std::min(columns, sharedFrom));
        for (int j = firstColumn; j < sharedFrom; ++j) {
            numberOwn(kind, R1, j, n);
            numberOwn(kind, R2, j, n);
        }
        for (int j = sharedFrom; j < columns; ++j)
            numberShared(kind, j, R1, R2 + 1, n);
    };
    if (columns > 1) {
        numberOwn(Cell::Survival, R1, 1, n);
        numberOwn(Cell::Survival, R2, 1, n);
    }
    numberColumns(Cell::Survival, 2, survivalSharedFrom());
    numberColumns(Cell::Capture, 1, captureSharedFrom());
    if (lambdaShared()) {
        numberSharedLambda(R1, R2 + 1, n);
    } else {
        numberOwnLambda(R1, n);
        numberOwnLambda(R2, n);
    }
    setParameterCount(n);
}

} // namespace sorel
