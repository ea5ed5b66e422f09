#pragma once

#include "estimation/likelihood/ParameterMap.h"

namespace sorel {

// Parameter map of the single-release design, one row per release (the releases pooled into the
// virtual release, or the one release R1). Unshared columns are numbered column by column, rows
// inside; then the capture cells the same way; then the lambdas.
class SingleReleaseParameterMap : public ParameterMap {
public:
    SingleReleaseParameterMap(int groups, int occasions);

    std::unique_ptr<ParameterMap> clone() const override
    {
        return std::make_unique<SingleReleaseParameterMap>(*this);
    }

protected:
    void renumber() override;
};

} // namespace sorel
