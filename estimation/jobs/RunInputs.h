#pragma once

#include "estimation/taglife/CorrectionSettings.h"

#include <optional>

namespace sorel {

// What a data-manager run takes from the settings, read once as the run starts, so that all its
// stages see one design and one set of choices: the statistics, the release map, the correction
// and the likelihood are built from these and read none of those settings themselves.
struct RunInputs {
    // study_type; none while the setting holds no number, and the run then builds nothing.
    std::optional<int> studyType;
    // tag_life_corrections_disabled: the correction fixed at one in place of the design's.
    bool correctionsDisabled = false;
    // The dataset, the virtual release and the tag-life correction's iteration counts.
    CorrectionSettings correction;

    int datasetId() const { return correction.datasetId; }
    bool usingVirtualRelease() const { return correction.usingVirtualRelease; }

    // The values the settings hold now, for the dataset.
    static RunInputs current(int datasetId);
};

} // namespace sorel
