/*
 * Assigns parameter indexes for the triple design, where R2 and R3 either get their own or point
 * at those of the virtual release one column further on. The pooled rows have to be numbered
 * first, because the sharing steps copy the indexes of row 0. A copied index does not advance the
 * counter, so the final count covers distinct parameters only.
 */
#include "estimation/likelihood/TripleReleaseParameterMap.h"

#include <algorithm>

namespace sorel {

// The two extra rows exist even without a pooled release, which keeps r2Row() and r3Row() valid.
TripleReleaseParameterMap::TripleReleaseParameterMap(int virtualMembers, int occasions)
    : ParameterMap(std::max(0, virtualMembers) + 2, occasions)
{
    reset();
}

void TripleReleaseParameterMap::renumber()
{
    const int columns = occasionCount();
    const int members = virtualMemberCount();
    const int r2 = r2Row();
    const int r3 = r3Row();
    int n = 0;

    for (int j = 1; j < columns; ++j) {
        numberShared(Cell::Survival, j, 0, members, n);
        numberShared(Cell::Capture, j, 0, members, n);
    }
    numberSharedLambda(0, members, n);

    // Without a pooled release there is nothing for R2 and R3 to share with.
    const int noSharing = columns + 1;
    // With noSharing the loops below use columns as their limit, so the own-parameter loops cover
    // the full range and the copying loops do not run.
    const int survivalSharedFrom = members > 0 ? this->survivalSharedFrom() : noSharing;
    const int captureSharedFrom = members > 0 ? this->captureSharedFrom() : noSharing;

    // Column 1 of R2 and R3 is always their own; shared columns start after it.
    if (columns > 2) {
        numberOwn(Cell::Survival, r2, 1, n);
        numberOwn(Cell::Survival, r3, 1, n);
    }
    // With 7 columns and survivalSharedFrom 5, columns 2 and 3 are numbered here, and the copying
    // loop points columns 4 and 5 at columns 5 and 6 of row 0.
    for (int j = 2; j < std::min(columns - 1, survivalSharedFrom - 1); ++j) {
        numberOwn(Cell::Survival, r2, j, n);
        numberOwn(Cell::Survival, r3, j, n);
    }
    for (int j = 1; j < std::min(columns - 1, captureSharedFrom - 1); ++j) {
        numberOwn(Cell::Capture, r2, j, n);
        numberOwn(Cell::Capture, r3, j, n);
    }
    for (int j = std::max(2, survivalSharedFrom - 1); j <= columns - 2; ++j) {
        copyIndex(Cell::Survival, r2, j, 0, j + 1);
        copyIndex(Cell::Survival, r3, j, 0, j + 1);
    }
    // Unlike survival, capture can be shared from column 1: captureSharedFrom 2 makes R2's column
    // 1 refer to column 2 of row 0.
    for (int j = std::max(1, captureSharedFrom - 1); j <= columns - 2; ++j) {
        copyIndex(Cell::Capture, r2, j, 0, j + 1);
        copyIndex(Cell::Capture, r3, j, 0, j + 1);
    }

    // The last column lies below R2's and R3's last site: no parameter.
    if (columns > 1) {
        for (int row : {r2, r3}) {
            setSurvivalIndex(row, columns - 1, -1);
            setCaptureIndex(row, columns - 1, -1);
        }
    }

    // Without pooled releases row 0 is R2 itself, so members is tested before lambdaIndex(0) is
    // used. A row with a negative lambda index is not made to share; it goes to numberOwnLambda().
    const bool shareLambda = lambdaShared() && members > 0 && lambdaIndex(0) >= 0;
    for (int row : {r2, r3}) {
        if (shareLambda && lambdaIndex(row) >= 0)
            setLambdaIndex(row, lambdaIndex(0));
        else
            numberOwnLambda(row, n);
    }
    setParameterCount(n);
}

} // namespace sorel
