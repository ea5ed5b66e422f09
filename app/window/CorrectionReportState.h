#pragma once

namespace zor {
class QtReport;
}

namespace sorel {

// Gives the tag-life correction report its correction state (function changed, updating) when
// the report is one; any other report, or none, is left alone.
void setCorrectionReportState(zor::QtReport* report, int state);

} // namespace sorel
