#pragma once

#include "framework/report/QtReport.h"

namespace sorel {
class DataMgr;
}
namespace zor {
class ThreadRunner;
}

// The application's report base: every report of the study is one of these, built by the
// report registry for its kind with the window's report runner (or none, for export).
class SorelReport : public zor::QtReport {
    Q_OBJECT

public:
    SorelReport(int reportKind, zor::ThreadRunner* runner);

    // Takes the inputs the report reads from the data manager's current results (pointers
    // only; the data manager owns them). The default reads nothing.
    virtual void setDataMgr(sorel::DataMgr* dataMgr);
};
