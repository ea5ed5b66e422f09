#include "reports/registry/ReportRegistry.h"

#include "reports/SorelReport.h"
#include "reports/registry/OutputKinds.h"

#include <map>
#include <mutex>

namespace sorel {
namespace ReportRegistry {

namespace {

struct State {
    std::recursive_mutex mutex;
    std::map<int, SorelReport*> reports;
    std::map<int, Creator> creators;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void registerCreator(int kind, Creator creator)
{
    if (kind < 0 || kind >= ReportKindCount)
        return;
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.creators[kind] = std::move(creator);
}

SorelReport* get(int kind, bool create)
{
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto found = s.reports.find(kind);
    if (found != s.reports.end())
        return found->second;
    return create ? ReportRegistry::create(kind, nullptr) : nullptr;
}

SorelReport* create(int kind, zor::ThreadRunner* runner)
{
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto found = s.reports.find(kind);
    if (found != s.reports.end())
        return found->second;
    auto creator = s.creators.find(kind);
    if (creator == s.creators.end() || !creator->second)
        return nullptr;
    SorelReport* report = creator->second(runner);
    if (!report)
        return nullptr;
    report->shortName = reportShortName(kind);
    s.reports[kind] = report;
    return report;
}

void remove(int kind, bool deleteReport)
{
    SorelReport* report = nullptr;
    {
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        auto found = s.reports.find(kind);
        if (found == s.reports.end())
            return;
        report = found->second;
        s.reports.erase(found);
    }
    if (deleteReport) {
        report->cancelAndWait();
        delete report;
    }
}

} // namespace ReportRegistry
} // namespace sorel
