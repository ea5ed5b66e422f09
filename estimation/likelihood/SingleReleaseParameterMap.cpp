/*
 * Numbers the free parameters of a single-release design, drawing survival, capture and lambda
 * indexes from one running counter that ends up as the parameter count.
 */
#include "estimation/likelihood/SingleReleaseParameterMap.h"

#include <algorithm>

namespace sorel {

SingleReleaseParameterMap::SingleReleaseParameterMap(int groups, int occasions)
    : ParameterMap(groups, occasions)
{
    reset();
}

void SingleReleaseParameterMap::renumber()
{
    const int rows = groupCount();
    const int columns = occasionCount();
    int n = 0;
    for (Cell kind : {Cell::Survival, Cell::Capture}) {
        // Clamped to 1..columns: with 6 columns, a value of 4 gives columns 1 to 3 a parameter per
        // row and columns 4 and 5 one each, while 6 or more shares nothing.
        const int sharedFrom = std::max(
            1, std::min(columns, kind == Cell::Survival ? survivalSharedFrom() : captureSharedFrom()));
        for (int j = 1; j < sharedFrom; ++j)
            for (int g = 0; g < rows; ++g)
                numberOwn(kind, g, j, n);
        for (int j = sharedFrom; j < columns; ++j)
            numberShared(kind, j, 0, rows, n);
    }
    if (lambdaShared()) {
        numberSharedLambda(0, rows, n);
    } else {
        for (int g = 0; g < rows; ++g)
            numberOwnLambda(g, n);
    }
    setParameterCount(n);
}

} // namespace sorel
