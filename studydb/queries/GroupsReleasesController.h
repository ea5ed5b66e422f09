#pragma once

#include "framework/db/DbController.h"

#include <QPair>
#include <QVector>

// Which releases of a dataset stand in which release group (V1, R1, R2, R3):
// the release lists of the current design, the completeness check before an
// estimation and the default assignment after a load. One release may stand in
// several groups; R1, R2 and R3 are read as single releases (the lowest id).
class GroupsReleasesController : public zor::DbController {
public:
    // (group code, release id)
    using GroupRelease = QPair<int, int>;

    GroupsReleasesController();

    // The dataset's releases in the group, ascending; empty for codes outside 1-4.
    QVector<int> releaseIds(int datasetId, int group);
    // The releases pooled into the virtual release V1.
    QVector<int> virtualReleaseIds(int datasetId);
    // The first release of R1, R2 or R3; -1 when the group holds none.
    int r1ReleaseId(int datasetId);
    int r2ReleaseId(int datasetId);
    int r3ReleaseId(int datasetId);
    bool isVirtualRelease(int datasetId, int releaseId);

    // The releases of the groups the current design uses, in the order all V1
    // releases, R1, R2, R3. A used single group that is empty still gives its -1,
    // so the paired design always lists two entries and the triple design ends
    // with its R2 and R3 entries.
    QVector<int> designReleaseIds(int datasetId);
    // The release's group: 3 for R2, 4 for R3, then 2 for R1 (without the virtual
    // release) or 1 for V1 (with it); 5 (no group) otherwise.
    int releaseGroup(int datasetId, int releaseId);
    // Whether every group the design needs holds a release.
    bool isGroupDefinitionComplete(int datasetId, int studyType, bool usingVirtualRelease);

    // Every stored assignment, of every dataset, whose group the current design
    // uses, in table order.
    QVector<GroupRelease> groupReleasePairs();
    // Replaces the whole table by the pairs. Stops at the first failing write and
    // returns its error type (-1 without the study tables); 0 when all were written.
    int setGroupReleases(const QVector<GroupRelease>& pairs);
    // Removes the dataset's assignments; the error type (-1 without the study tables).
    int clearGroupReleases(int datasetId);
    // Replaces the dataset's assignments by the design's defaults: single release
    // R1 and V1 take the first release; paired R1 the first and R2 the second (the
    // first when it is alone); triple R3 the last, R2 the one before it and V1 all
    // earlier ones (the first release serves every group it must when there are
    // fewer than three). No transaction of its own; the error type of the first failing
    // write (-1 without the study tables), 0 when all were written.
    int setDefaultGroupReleases(int datasetId, int studyType);

private:
    int firstReleaseId(int datasetId, int group);
};
