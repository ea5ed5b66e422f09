/*
 * Caches reports by kind and gives each its short name before storing it. Callers choose between
 * looking, building with a runner and removing.
 */
#include "reports/registry/ReportRegistry.h"

#include "reports/SorelReport.h"
#include "reports/registry/KindRegistry.h"
#include "reports/registry/OutputKinds.h"

namespace sorel {
namespace ReportRegistry {

namespace {

KindRegistry<SorelReport, zor::ThreadRunner*>& reports()
{
    static KindRegistry<SorelReport, zor::ThreadRunner*> registry(ReportKindCount);
    return registry;
}

} // namespace

void registerCreator(int kind, Creator creator)
{
    reports().registerCreator(kind, std::move(creator));
}

SorelReport* get(int kind, IfMissing ifMissing)
{
    if (SorelReport* report = reports().cached(kind))
        return report;
    // A report built this way has no runner and stays cached, so a later create() with a runner
    // returns this same report.
    return ifMissing == IfMissing::Create ? ReportRegistry::create(kind, nullptr) : nullptr;
}

SorelReport* create(int kind, zor::ThreadRunner* runner)
{
    return reports().getOrCreate(
        kind, [kind](SorelReport* report) { report->shortName = reportShortName(kind); }, runner);
}

void remove(int kind, OnRemove onRemove)
{
    // Taken out before the wait below, so no lookup can hand out a report that is about to be
    // deleted, and the registry's lock is not held while waiting.
    SorelReport* report = reports().take(kind);
    if (onRemove == OnRemove::Delete && report) {
        // A report still being written on its runner must not be deleted under it.
        report->cancelAndWait();
        delete report;
    }
}

} // namespace ReportRegistry
} // namespace sorel
