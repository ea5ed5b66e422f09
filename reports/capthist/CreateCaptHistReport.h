#pragma once

class CaptHistReport;

namespace zor {
class ThreadRunner;
}

// A new capture-history report of the design in study_type (read on every call), built with
// the runner; null for an unknown design. The caller owns it.
CaptHistReport* createCaptHistReport(zor::ThreadRunner* runner);
