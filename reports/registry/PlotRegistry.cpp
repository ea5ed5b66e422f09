/*
 * Builds plots on demand, dresses each one with its texts and settings, and caches it without
 * owning it. The tag-life list model is requested before a plot is built, so creation here also
 * reaches into the model registry.
 */
#include "reports/registry/PlotRegistry.h"

#include "reports/registry/KindRegistry.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/SorelPlot.h"

namespace sorel {
namespace PlotRegistry {

namespace {

KindRegistry<SorelPlot>& plots()
{
    static KindRegistry<SorelPlot> registry(PlotKindCount);
    return registry;
}

// Runs inside getOrCreate before the plot is stored, so other threads never find a half-configured
// plot in the cache.
void setUp(int kind, SorelPlot* plot)
{
    const QString title = plotTitle(kind);
    // A kind without a title keeps whatever title its creator gave it.
    if (!title.isEmpty())
        plot->setTitle(title);
    plot->setAxisTitle(QwtPlot::yLeft, plotAxisTitle(kind, QwtPlot::yLeft));
    plot->setAxisTitle(QwtPlot::xBottom, plotAxisTitle(kind, QwtPlot::xBottom));
    plot->shortName = plotShortName(kind);
    plot->setAutoDelete(false);
    plot->setGrid(zor::ZorPlot::NoGrid);
}

} // namespace

void registerCreator(int kind, Creator creator)
{
    plots().registerCreator(kind, std::move(creator));
}

SorelPlot* get(int kind, IfMissing ifMissing)
{
    if (SorelPlot* plot = plots().cached(kind))
        return plot;
    return ifMissing == IfMissing::Create ? PlotRegistry::create(kind) : nullptr;
}

SorelPlot* create(int kind)
{
    // A cached plot returns here, before the model request below can create anything.
    if (SorelPlot* plot = plots().cached(kind))
        return plot;
    // Every plot kind reads the tag-life list model; make sure it exists.
    if (kind >= 0 && kind < PlotKindCount)
        ModelRegistry::get(TagLifeWidgetModelKind, IfMissing::Create);
    return plots().getOrCreate(kind, [kind](SorelPlot* plot) { setUp(kind, plot); });
}

void forget(int kind)
{
    // The returned pointer is dropped on purpose, since the plot belongs to its panel.
    plots().take(kind);
}

void clear(OnRemove onRemove)
{
    auto all = plots().takeAll();
    if (onRemove == OnRemove::Delete)
        for (auto& entry : all)
            delete entry.second;
}

} // namespace PlotRegistry
} // namespace sorel
