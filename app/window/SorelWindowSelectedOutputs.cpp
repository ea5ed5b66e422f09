// The outputs an export writes: those not opened yet are made for it.
#include "app/window/SorelWindow.h"

#include "reports/registry/PlotRegistry.h"
#include "reports/registry/ReportRegistry.h"

void SorelWindow::createSelectedOutputs(const QList<int>& reportKinds, const QList<int>& plotKinds)
{
    for (int kind : reportKinds)
        if (!sorel::ReportRegistry::get(kind, false))
            sorel::ReportRegistry::create(kind, nullptr);
    for (int kind : plotKinds)
        if (!sorel::PlotRegistry::get(kind, false))
            sorel::PlotRegistry::create(kind);
}
