#pragma once

#include "framework/report/QtReport.h"

namespace zor {
class ThreadRunner;
}

// The application's report base: every report of the study is one of these, built by the
// report registry for its kind with the window's report runner (or none, for export).
class SorelReport : public zor::QtReport {
    Q_OBJECT

public:
    SorelReport(int reportKind, zor::ThreadRunner* runner);
};
