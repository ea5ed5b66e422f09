/*
 * Reads the times of a cell through the data source at each call and keeps none itself. The choice
 * between travel times and times to the virtual release rests on usesVirtualRelease alone, so
 * count and toVirtual agree on which cells follow the virtual release.
 */
#include "estimation/taglife/CellTimes.h"

#include "studydb/queries/TravelTimeData.h"

#include <utility>

namespace sorel {

CellTimes::CellTimes(DataSource data, const VirtualReleaseCells& virtualRelease)
    : data_(std::move(data)), virtualRelease_(virtualRelease)
{
}

bool CellTimes::usesVirtualRelease(const CorrectionCell& cell) const
{
    return virtualRelease_.contains(cell);
}

int CellTimes::count(const CorrectionCell& cell) const
{
    return usesVirtualRelease(cell) ? data().totalTimesToVirtual(cell.bin, cell.site).size()
                                    : data().totalTravelTimes(cell.bin, cell.site).size();
}

const QVector<double>& CellTimes::travel(const CorrectionCell& cell) const
{
    return data().totalTravelTimes(cell.bin, cell.site);
}

QVector<double> CellTimes::toVirtual(const CorrectionCell& cell) const
{
    // The empty list tells the caller to average without the virtual release.
    return usesVirtualRelease(cell) ? data().totalTimesToVirtual(cell.bin, cell.site)
                                    : QVector<double>();
}

} // namespace sorel
