#pragma once

#include "reports/registry/RegistryChoices.h"

#include <functional>

class SorelReport;

namespace zor {
class ThreadRunner;
}

namespace sorel {

// The process-wide set of reports, one per ReportKind, created on the first request that asks
// for it. The registry does not own them: the window deletes a report and then removes its
// kind without deleting. The report libraries register how each kind is built.
namespace ReportRegistry {

// Builds a report of the kind with the runner it runs on (null for export).
using Creator = std::function<SorelReport*(zor::ThreadRunner* runner)>;

// Replaces the creator of a kind (0 to 11); other kinds are ignored.
void registerCreator(int kind, Creator creator);

// The cached report; when none is cached, create(kind, no runner) or null as ifMissing says.
SorelReport* get(int kind, IfMissing ifMissing);
// The cached report, or a new one built with the runner, named with the kind's short name and
// stored; null for a kind without a creator. A cached report is never replaced.
SorelReport* create(int kind, zor::ThreadRunner* runner);
// Takes the kind out of the set; its report is deleted or left to its owner as onRemove says.
void remove(int kind, OnRemove onRemove);

} // namespace ReportRegistry
} // namespace sorel
