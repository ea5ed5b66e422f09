#pragma once

#include "numerics/statistics/Matrix.h"
#include "numerics/statistics/StatisticsI.h"

#include <QVector>

namespace zor {

// Accumulates weighted capture histories into the four count tables. The application's
// statistics classes derive from it and feed it their histories.
class Statistics : public StatisticsI {
public:
    int groupCount() const override { return groups; }
    int occasionCount() const override { return occasions; }
    // The four counts; -1 for a cell outside the tables.
    int released(int g, int j) const override { return cell(R, g, j); }
    int releasedRedetected(int g, int j) const override { return cell(r, g, j); }
    int redetected(int g, int j) const override { return cell(m, g, j); }
    int missedRedetectedLater(int g, int j) const override { return cell(z, g, j); }
    void resize(int groups, int occasions) override;

    // Adds each history (codes of HistoryCode) with its weight into its group's counts. The
    // three vectors run in parallel; the tables must have been sized by resize. Histories of a
    // group outside the tables are skipped, and codes missing at the end of a short history
    // count as 0.
    void accumulate(const QVector<int>& historyGroups, const QVector<QVector<int>>& histories,
                    const QVector<int>& counts);

protected:
    Statistics() = default;

    int groups = 0;
    int occasions = 0;
    Matrix<int> R;
    Matrix<int> r;
    Matrix<int> m;
    Matrix<int> z;

private:
    int cell(const Matrix<int>& table, int g, int j) const
    {
        return g >= 0 && g < table.rows && j >= 0 && j < table.cols ? table(g, j) : -1;
    }
};

} // namespace zor
