#pragma once

namespace sorel {

// The kind of run last started on the load runner, the data manager or the report runner. The
// values are those the window's int run type has always had: 2 is not used, and update runs of
// the data manager have no kind of their own (they leave the run type as it was).
enum RunType : int {
    BootstrapRun = 0,
    EstimationRun = 1,
    AttributeGroupLoadRun = 3,
    CaptureHistoryLoadRun = 4,
    TagLifeLoadRun = 5,
    MultiRun = 6,
    ReportRun = 7
};

} // namespace sorel
