#pragma once

#include "estimation/likelihood/ParameterMap.h"

namespace sorel {

// Parameter map of the paired-release design: row 0 is release R1, row 1 release R2. The
// survival of the first reach is never shared between the two releases.
class PairedReleaseParameterMap : public ParameterMap {
public:
    static constexpr int R1 = 0;
    static constexpr int R2 = 1;

    explicit PairedReleaseParameterMap(int occasions);

    std::unique_ptr<ParameterMap> clone() const override
    {
        return std::make_unique<PairedReleaseParameterMap>(*this);
    }

protected:
    void renumber() override;
};

} // namespace sorel
