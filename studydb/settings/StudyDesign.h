#pragma once

// What the current study design (the setting study_type) requires of a study.
// Each function reads the setting afresh and holds no state, so it may be called
// from any thread. The main window's design factories live with the window; these
// three sit here because the release-group queries and the capture-history
// loader need them too.

// Whether the design uses the release group (sorel::ReleaseGroup code) role:
// single release uses V1 with the virtual release and R1 without it, paired
// release R1 and R2, the triple design V1, R2 and R3; any other design none.
bool isReleaseRoleUsed(int role, bool usingVirtualRelease);

// The number of releases a dataset must have: 1, 2 or 3; 0 for an unknown design.
int releaseCount();

// The smallest number of detection sites the design needs: single release 3
// with the virtual release, else 2; paired release 2; triple design 4; 0 for an
// unknown design.
int minimumSiteCount(bool usingVirtualRelease);
