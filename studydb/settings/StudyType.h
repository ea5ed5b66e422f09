#pragma once

namespace sorel {

// Study designs, the values of the setting study_type.
enum StudyType : int {
    SingleReleaseStudy = 0,
    PairedReleaseStudy = 1,
    TripleReleaseStudy = 2 // virtual release V1 plus actual releases R2 and R3
};

} // namespace sorel
