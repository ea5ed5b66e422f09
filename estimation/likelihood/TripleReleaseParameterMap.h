#pragma once

#include "estimation/likelihood/ParameterMap.h"

namespace sorel {

// Parameter map of the triple design: rows 0 .. V-1 are the releases pooled into the virtual
// release V1 (V = virtualMembers), row V is R2 and row V+1 is R3. The pooled releases always
// share their survival, capture and lambda parameters. R2 and R3 are released one site below V1,
// so they use columns 1 .. K-2 only (their cells in column K-1 are fixed and never read), and
// their column j, when shared, refers to V1's column j+1.
class TripleReleaseParameterMap : public ParameterMap {
public:
    TripleReleaseParameterMap(int virtualMembers, int occasions);

    std::unique_ptr<ParameterMap> clone() const override
    {
        return std::make_unique<TripleReleaseParameterMap>(*this);
    }

    int virtualMemberCount() const { return groupCount() - 2; }
    int r2Row() const { return groupCount() - 2; }
    int r3Row() const { return groupCount() - 1; }

protected:
    void renumber() override;
};

} // namespace sorel
