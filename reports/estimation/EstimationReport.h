#pragma once

#include "reports/SorelReport.h"

#include <QStringList>
#include <QVector>

class QTextCursor;
class QTextTable;

namespace sorel {
class Estimates;
class VarianceBootstrapper;
} // namespace sorel

// Base of the report kinds that present an estimate set (the closed-form, CJS and modeled kinds
// of sorel::ReportKind): which set a kind reads, the bootstrap variances of the modeled kinds,
// the estimate header and notes, the standard-error titles and the tables of every design.
class EstimationReport : public SorelReport {
    Q_OBJECT

public:
    EstimationReport(int kind, zor::ThreadRunner* runner);

    // ClosedFormReportKind, ClosedFormCumReportKind: the corrected closed-form estimates;
    // CjsReportKind, CjsCumReportKind, CjsCovarReportKind: the CJS estimates;
    // ModeledCovarReportKind, ModeledCumReportKind, ModeledReportKind: the modeled estimates,
    // with the bootstrapper while is_bootstrap_active is set and the finished results of the fit
    // stand. Other kinds change nothing.
    void setDataMgr(sorel::DataMgr* dataMgr) override;
    // The inputs as setDataMgr chooses them; a bootstrapper without finished results is
    // dropped, so its standard errors never pass for bootstrapped ones.
    void setInputs(const sorel::Estimates* estimates,
                   const sorel::VarianceBootstrapper* bootstrapper);

    const sorel::Estimates* estimates() const { return estimates_; }
    const sorel::VarianceBootstrapper* bootstrapper() const { return bootstrapper_; }
    bool ratioFlag() const { return ratioFlag_; }

    // "Estimates:" with the log-likelihood, parameter count and AIC.
    void writeHeader(QTextCursor& cursor);
    // "s.e.", marked with the second mark (second true) or the first when a bootstrapper is
    // present.
    QString seTitle(bool second) const;
    // Where the standard errors come from, and the R2/R3 advice while the ratio flag is set.
    void writeNotes(QTextCursor& cursor);

    // The survival and capture tables of the study design.
    void writeSurvivalTables(QTextCursor& cursor);
    void writeCaptureTables(QTextCursor& cursor);

    // Tables by release.
    void writeSingleSurvival(QTextCursor& cursor);
    void writePairedSurvival(QTextCursor& cursor);
    void writeTripleSurvival(QTextCursor& cursor);
    void writeCapture(QTextCursor& cursor);
    void writeTripleCapture(QTextCursor& cursor);
    void writeCumulativeSurvival(QTextCursor& cursor);

    // Summary tables.
    void writeDesignSurvival(QTextCursor& cursor);
    void writeVirtualReleaseSummary(QTextCursor& cursor);
    void writePooledSurvival(QTextCursor& cursor);
    void writePooledCumulativeSurvival(QTextCursor& cursor);

protected:
    // The active sites and design releases of the current dataset, with their names, and its V1
    // releases; a name outside the lists is empty.
    struct Layout {
        static Layout read();
        QString site(int i) const { return siteNames.value(i); }
        QString release(int k) const { return releaseNames.value(k); }
        int siteCount() const { return siteNames.size(); }
        int releaseCount() const { return releaseIds.size(); }
        // Whether design release k is one of the V1 releases.
        bool isVirtualRelease(int k) const { return virtualReleaseIds.contains(releaseIds[k]); }
        // The reaches of the single-release survival table ("Release to A", "A to B", ...) and
        // of the cumulative table (from the release point to each site).
        QStringList survivalReachTitles() const;
        QStringList cumulativeReachTitles() const;

        int datasetId = -1;
        bool virtualRelease = false;
        QStringList siteNames;
        QVector<int> releaseIds;
        QStringList releaseNames;
        QVector<int> virtualReleaseIds;
    };

    // "NA" for -1, else fixed notation with the estimate decimals.
    QString estimateText(double value) const;
    // "NA" when the estimate is not available, the set has no variances or the variance is
    // -1 (or otherwise unusable); else the square root with the error decimals.
    QString errorText(double estimate, double variance) const;
    // The full variances of the bootstrapper when there is one, else the set's own.
    double bootstrapSurvivalVariance(int release, int reach) const;
    double bootstrapCumulativeVariance(int release, int reach) const;

    // A table of pairs with two header rows: the pair titles, "Estimate" and the standard-error
    // titles; column 0 holds the release names. Null, after writing "NA", when there is no
    // pair to show.
    QTextTable* insertPairTable(QTextCursor& cursor, const Layout& layout,
                                const QStringList& pairTitles, const QVector<bool>& secondMarks);
    // Estimate and standard error of release k's pair m.
    void writePair(QTextTable* table, int k, int m, const QString& estimate, const QString& error,
                   const QTextCharFormat& estimateFormat);
    // Ends a table: the cursor to the end of the document.
    static void endTable(QTextCursor& cursor);

    QTextCharFormat strongNoteFormat() const;
    QTextCharFormat flaggedCellFormat() const;
    void writeStateText(QTextCursor& cursor, const QString& text);
    void writeSection(QTextCursor& cursor, const QString& text);
    // The title in the first block, as every kind starts.
    void writeTitle(QTextCursor& cursor, const QString& title);
    // "No active dataset." or "No estimates found." when either is missing; true when written.
    bool writeMissingInputs(QTextCursor& cursor);
    // Number of design releases of the current dataset.
    static int designReleaseCount();
    static int studyType();
    static bool correctionsDisabled();

private:
    // The pooled survival (or cumulative survival) per reach, or why there is none.
    void writePooledTable(QTextCursor& cursor, bool cumulative);

    const sorel::Estimates* estimates_ = nullptr;
    const sorel::VarianceBootstrapper* bootstrapper_ = nullptr;
    bool ratioFlag_ = false;
};
