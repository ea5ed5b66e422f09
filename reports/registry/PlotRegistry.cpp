#include "reports/registry/PlotRegistry.h"

#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/SorelPlot.h"

#include <map>
#include <mutex>

namespace sorel {
namespace PlotRegistry {

namespace {

struct State {
    std::recursive_mutex mutex;
    std::map<int, SorelPlot*> plots;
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
    if (kind < 0 || kind >= PlotKindCount)
        return;
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.creators[kind] = std::move(creator);
}

SorelPlot* get(int kind, bool create)
{
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto found = s.plots.find(kind);
    if (found != s.plots.end())
        return found->second;
    return create ? PlotRegistry::create(kind) : nullptr;
}

SorelPlot* create(int kind)
{
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto found = s.plots.find(kind);
    if (found != s.plots.end())
        return found->second;
    auto creator = s.creators.find(kind);
    if (creator == s.creators.end() || !creator->second)
        return nullptr;
    // Every plot kind reads the tag-life list model; make sure it exists.
    ModelRegistry::get(TagLifeWidgetModelKind, true);
    SorelPlot* plot = creator->second();
    if (!plot)
        return nullptr;
    const QString title = plotTitle(kind);
    if (!title.isEmpty())
        plot->setTitle(title);
    plot->setAxisTitle(0, plotAxisTitle(kind, 0));
    plot->setAxisTitle(2, plotAxisTitle(kind, 2));
    plot->shortName = plotShortName(kind);
    plot->setAutoDelete(false);
    plot->setGrid(2);
    s.plots[kind] = plot;
    return plot;
}

void forget(int kind)
{
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.plots.erase(kind);
}

void clear(bool deletePlots)
{
    State& s = state();
    std::map<int, SorelPlot*> plots;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        plots.swap(s.plots);
    }
    if (deletePlots)
        for (auto& entry : plots)
            delete entry.second;
}

} // namespace PlotRegistry
} // namespace sorel
