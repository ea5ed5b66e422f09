#pragma once

namespace sorel {

// What a tag-life correction run takes from the settings, read once before the run so that the
// run sees one dataset and one set of choices from start to end.
struct CorrectionSettings {
    // The dataset corrected.
    int datasetId = -1;
    // using_virtual_release: the single design's virtual release.
    bool usingVirtualRelease = false;
    // tag_life_bootstrap_iterations: the replicates per bootstrap of a computed correction.
    int bootstrapIterations = 0;
    // tag_life_bootstrap_iterations_used: the count that describes the stored tables.
    int storedIterations = 0;

    // The values the settings hold now, for the dataset.
    static CorrectionSettings current(int datasetId);
};

} // namespace sorel
