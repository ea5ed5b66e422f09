#pragma once

namespace sorel {

// Release-group (release role) codes. Codes 1 to 4 are also the ids of the four
// fixed rows of the groups table; NoReleaseGroup answers for a release in no
// group the design uses and is never stored.
enum ReleaseGroup : int {
    V1Group = 1, // virtual release: every release assigned to it is pooled
    R1Group = 2,
    R2Group = 3,
    R3Group = 4,
    NoReleaseGroup = 5
};

} // namespace sorel
