#pragma once

#include "studydb/queries/CorrectionCell.h"

#include <QVector>

#include <functional>

class TravelTimeData;

namespace sorel {

// The cells whose fish are followed from the virtual release: with it on, the cells of its bins
// at every site but the first active one, where it is formed.
struct VirtualReleaseCells {
    bool on = false;
    QVector<int> binIds;
    int firstSiteId = -1;

    bool contains(const CorrectionCell& cell) const
    {
        return on && cell.site != firstSiteId && binIds.contains(cell.bin);
    }
};

// The times a cell's factor averages over: the total travel times of the bin's fish detected at
// the site and, in a cell of the virtual release, their parallel times to it.
class CellTimes {
public:
    // The data the times are read from, asked for at each read so that it is made only when a
    // time is read.
    using DataSource = std::function<TravelTimeData&()>;

    // virtualRelease is not owned; it must outlive this object.
    CellTimes(DataSource data, const VirtualReleaseCells& virtualRelease);

    bool usesVirtualRelease(const CorrectionCell& cell) const;
    // How many times the cell has: its times to the virtual release in a cell of it (a fish
    // counts there only with both times), else its travel times.
    int count(const CorrectionCell& cell) const;
    // The total travel times of the bin's fish detected at the site.
    const QVector<double>& travel(const CorrectionCell& cell) const;
    // Parallel to travel in a cell of the virtual release; empty elsewhere.
    QVector<double> toVirtual(const CorrectionCell& cell) const;
    // The data the times are read from, for what else a replicate draws.
    TravelTimeData& data() const { return data_(); }

private:
    DataSource data_;
    const VirtualReleaseCells& virtualRelease_;
};

} // namespace sorel
