// The survival tables that summarise over releases: design, V1/R2/R3 and pooled survival.
#include "reports/estimation/EstimationReport.h"

#include "estimation/estimates/Estimates.h"
#include "estimation/jobs/VarianceBootstrapper.h"

#include <QTextCursor>
#include <QTextTable>

// Writes one row with the survival of the whole design and its standard error. Study type 0 has no
// such figure and writes nothing. For type 2 it also sets the ratio flag, so it has to run before
// writeNotes.
void EstimationReport::writeDesignSurvival(QTextCursor& cursor)
{
    const int design = studyType();
    if (design == 0)
        return;
    reloadDecimals();
    QTextTable* table = cursor.insertTable(2, 3, tableFormat);
    formatTable(table, false);
    writeCell(table, 0, 1, QStringLiteral("Estimate"), boldCellFormat);
    writeCell(table, 0, 2, seTitle(true), boldCellFormat);
    const double estimate = estimates()->designSurvival();
    QString text = estimateText(estimate);
    if (design == 2) {
        const int n = estimates()->releaseCount();
        // The last two releases are R2 and R3: with 5 releases, index 3 is R2 and index 4 is R3.
        // R2 at 0.98 and R3 at 0.95 set the flag and put the third mark before the estimate; equal
        // values do not.
        ratioFlag_ = estimates()->survival(n - 1, 1) < estimates()->survival(n - 2, 1);
        if (ratioFlag_)
            text.prepend(thirdMark);
    }
    writeCell(table, 1, 0,
              design == 1 ? QStringLiteral("Paired Survival:") : QStringLiteral("Dam Survival:"),
              boldCellFormat);
    // The bootstrapper's full variance takes the place of the set's own, and errorText turns
    // either into a standard error or NA.
    const double variance =
        bootstrapper() ? bootstrapper()->fullVariance() : estimates()->designSurvivalVariance();
    writeCell(table, 1, 1, text, cellFormat);
    writeCell(table, 1, 2, errorText(estimate, variance), cellFormat);
    endTable(cursor);
}

// Expects the decimals to be loaded: both callers run writeDesignSurvival first, which reloads
// them.
void EstimationReport::writeVirtualReleaseSummary(QTextCursor& cursor)
{
    const Layout layout = Layout::read();
    const int n = layout.virtualReleaseIds.size();
    QTextTable* table = cursor.insertTable(4, 3, tableFormat);
    formatTable(table, false);
    writeCell(table, 0, 1, QStringLiteral("Estimate"), boldCellFormat);
    writeCell(table, 0, 2, seTitle(true), boldCellFormat);
    const QTextCharFormat flagged = flaggedCellFormat();
    const double v1 = estimates()->virtualReleaseSurvival();
    const double v1Variance = bootstrapper() ? bootstrapper()->survivalFullVariance(0, 1)
                                             : estimates()->virtualReleaseSurvivalVariance();
    const QString labels[] = {QStringLiteral("V1"), QStringLiteral("R2"), QStringLiteral("R3")};
    for (int row = 1; row <= 3; ++row) {
        // R2 and R3 follow the n virtual releases: with n = 3, row 2 reads index 3 and row 3 reads
        // index 4. Row 1 is V1, whose values were fetched above, so its index is not used.
        const int release = n + row - 2;
        const double estimate = row == 1 ? v1 : estimates()->survival(release, 1);
        const double variance = row == 1 ? v1Variance : bootstrapSurvivalVariance(release, 1);
        writeCell(table, row, 0, labels[row - 1], boldCellFormat);
        writeCell(table, row, 1, estimateText(estimate), flagged);
        writeCell(table, row, 2, errorText(estimate, variance), cellFormat);
    }
    endTable(cursor);
}

void EstimationReport::writePooledSurvival(QTextCursor& cursor)
{
    writePooledTable(cursor, false);
}

void EstimationReport::writePooledCumulativeSurvival(QTextCursor& cursor)
{
    writePooledTable(cursor, true);
}

void EstimationReport::writePooledTable(QTextCursor& cursor, bool cumulative)
{
    // Pooling needs survival parameters shared by the releases; without them the reason is written
    // in place of the table.
    if (!estimates()->survivalEquated()) {
        cursor.insertBlock(flushBlockFormat);
        cursor.insertText(cumulative ? QStringLiteral("Cumulative pooled survival is calculated "
                                                      "only when survival parameters are "
                                                      "equated across releases.")
                                     : QStringLiteral("Pooled survival is calculated only when "
                                                      "survival parameters are equated across "
                                                      "releases."),
                          italicFormat);
        endTable(cursor);
        return;
    }
    reloadDecimals();
    Layout layout = Layout::read();
    const QStringList titles =
        cumulative ? layout.cumulativeReachTitles() : layout.survivalReachTitles();
    // One body row replaces the releases, because insertPairTable names its rows after them. The
    // titles are taken first, from the layout as read. The id -1 keeps the id list as long as the
    // name list, since releaseCount() counts ids.
    layout.releaseNames = QStringList{QStringLiteral("V1")};
    layout.releaseIds = QVector<int>{-1};
    QTextTable* table = insertPairTable(cursor, layout, titles, QVector<bool>(titles.size(), true));
    if (table) {
        for (int m = 0; m < titles.size(); ++m) {
            // Pairs count from 0 and reaches from 1, so the first pair shows reach 1. The
            // bootstrapper is asked by release and reach, and the pooled variances are read under
            // release 0.
            const int reach = m + 1;
            double estimate = 0.0;
            double variance = 0.0;
            if (cumulative) {
                estimate = estimates()->pooledCumulativeSurvival(reach);
                variance = bootstrapper() ? bootstrapper()->cumulativeSurvivalFullVariance(0, reach)
                                          : estimates()->pooledCumulativeSurvivalVariance(reach);
            } else {
                estimate = estimates()->pooledSurvival(reach);
                variance = bootstrapper() ? bootstrapper()->survivalFullVariance(0, reach)
                                          : estimates()->pooledSurvivalVariance(reach);
            }
            writePair(table, 0, m, estimateText(estimate), errorText(estimate, variance),
                      cellFormat);
        }
    }
    // Also reached when insertPairTable returned null after writing NA, so the cursor is at the
    // document's end either way.
    endTable(cursor);
}
