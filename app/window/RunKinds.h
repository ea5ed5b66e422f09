#pragma once

namespace sorel {

// The kind of run last started on the load runner, the data manager or the report runner. The
// values are those the window's int run type has always had, the numbers loadDataFile takes: 2
// is not used, and update runs of the data manager have no kind of their own (they leave the
// run type as it was).
enum class RunType {
    Bootstrap = 0,
    Estimation = 1,
    AttributeGroupLoad = 3,
    CaptureHistoryLoad = 4,
    TagLifeLoad = 5,
    MultiRun = 6,
    Report = 7
};

} // namespace sorel
