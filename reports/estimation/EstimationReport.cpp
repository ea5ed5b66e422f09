/*
 * Holds what the estimate reports share: their inputs, number texts, headings, notes and the frame
 * of the paired tables. setDataMgr() picks the estimate set by report kind, and setInputs()
 * decides whether bootstrapped variances are used; that one choice then steers the variances, the
 * marks in the s.e. titles and the notes. The table writers take names and order from a Layout and
 * values from the estimates by release and reach index. They read the estimates without checking
 * for null, so writeMissingInputs() or an equal test has to come first.
 */
#include "reports/estimation/EstimationReport.h"

#include "estimation/estimates/CjsClosedFormEstimates.h"
#include "estimation/estimates/CorrectedClosedFormEstimates.h"
#include "estimation/estimates/Estimates.h"
#include "estimation/estimates/ModeledEstimates.h"
#include "estimation/jobs/DataMgr.h"
#include "estimation/jobs/VarianceBootstrapper.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/ReleasesController.h"
#include "studydb/queries/SitesController.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QTextCursor>
#include <QTextTable>

using sorel::Estimates;
using sorel::VarianceBootstrapper;

EstimationReport::EstimationReport(int kind, zor::ThreadRunner* runner) : SorelReport(kind, runner)
{
}

// Without a data manager the estimates become null, which the reports show as "No estimates
// found."
void EstimationReport::setDataMgr(sorel::DataMgr* dataMgr)
{
    switch (reportKind()) {
    case sorel::ClosedFormReportKind:
    case sorel::ClosedFormCumReportKind:
        setInputs(dataMgr ? dataMgr->correctedEstimates() : nullptr, nullptr);
        break;
    case sorel::CjsReportKind:
    case sorel::CjsCumReportKind:
    case sorel::CjsCovarReportKind:
        setInputs(dataMgr ? dataMgr->cjsEstimates() : nullptr, nullptr);
        break;
    // Only the modeled kinds get a bootstrapper; the closed-form and CJS kinds print the variances
    // of their own estimates.
    case sorel::ModeledCovarReportKind:
    case sorel::ModeledCumReportKind:
    case sorel::ModeledReportKind:
        setInputs(dataMgr ? dataMgr->modeledEstimates() : nullptr,
                  dataMgr ? dataMgr->bootstrapper() : nullptr);
        break;
    // Another report kind leaves the inputs as they were.
    default:
        break;
    }
}

// Keeps plain pointers and takes no ownership, so both objects must live as long as the report may
// still be written.
void EstimationReport::setInputs(const Estimates* estimates,
                                 const VarianceBootstrapper* bootstrapper)
{
    estimates_ = estimates;
    const bool active = SorelSettings::instance()->value(sorel::IsBootstrapActiveKey).toBool();
    // The bootstrapper counts only if the setting is on and its run is complete. In any other case
    // it is stored as null, and the rest of the class need only test that pointer.
    bootstrapper_ = active && bootstrapper && bootstrapper->isComplete() ? bootstrapper : nullptr;
}

// Takes a fresh picture of sites and releases. Lists and names run in parallel, so index k means
// the same release in releaseIds, releaseNames and the rows of the estimate tables.
EstimationReport::Layout EstimationReport::Layout::read()
{
    Layout layout;
    SorelSettings* settings = SorelSettings::instance();
    layout.datasetId = sorel::currentDatasetId();
    layout.virtualRelease = settings->value(sorel::UsingVirtualReleaseKey).toBool();
    SitesController sites;
    const QMap<int, QString> siteNames = sites.siteNameMap(layout.datasetId);
    // Active sites only, in the order the query returns them. An id without a name adds an empty
    // string, which keeps the later positions right.
    for (int id : sites.activeSiteIds(layout.datasetId))
        layout.siteNames.append(siteNames.value(id));
    GroupsReleasesController groupsReleases;
    layout.releaseIds = groupsReleases.designReleaseIds(layout.datasetId);
    layout.virtualReleaseIds = groupsReleases.virtualReleaseIds(layout.datasetId);
    const QMap<int, QString> releaseNames = ReleasesController().releaseNameMap(layout.datasetId);
    for (int id : layout.releaseIds)
        layout.releaseNames.append(releaseNames.value(id));
    return layout;
}

QString EstimationReport::estimateText(double value) const
{
    // -1.0 is the mark for "no estimate", so it must be caught before it is formatted as a number.
    if (value == -1.0)
        return QStringLiteral("NA");
    return sorel::formatEstimate(value, estimateTextRule());
}

QString EstimationReport::errorText(double estimate, double variance) const
{
    // A standard error makes no sense without its estimate, so "NA" in the estimate column brings
    // "NA" here, whatever the variance is.
    if (estimate == -1.0 || !estimates_ || estimates_->varianceUnavailable())
        return QStringLiteral("NA");
    return sorel::formatStandardError(variance, estimateTextRule());
}

// Full variance from the bootstrap if there is one, otherwise the variance of the estimates.
// Titles of columns filled from here must ask for the second mark in seTitle().
double EstimationReport::bootstrapSurvivalVariance(int release, int reach) const
{
    if (bootstrapper_)
        return bootstrapper_->survivalFullVariance(release, reach);
    return estimates_->survivalVariance(release, reach);
}

double EstimationReport::bootstrapCumulativeVariance(int release, int reach) const
{
    if (bootstrapper_)
        return bootstrapper_->cumulativeSurvivalFullVariance(release, reach);
    return estimates_->cumulativeSurvivalVariance(release, reach);
}

// Without a bootstrapper all errors have the same source and the title carries no mark. With one,
// the marks refer to the lines that writeNotes() prints.
QString EstimationReport::seTitle(bool second) const
{
    QString title = QStringLiteral("s.e.");
    if (bootstrapper_)
        title += second ? secondMark : firstMark;
    return title;
}

QTextCharFormat EstimationReport::strongNoteFormat() const
{
    QTextCharFormat format = italicFormat;
    format.setFontWeight(QFont::Bold);
    return format;
}

QTextCharFormat EstimationReport::flaggedCellFormat() const
{
    QTextCharFormat format = cellFormat;
    format.setForeground(QBrush(QColor(QStringLiteral("#ff0000")), Qt::SolidPattern));
    return format;
}

void EstimationReport::writeStateText(QTextCursor& cursor, const QString& text)
{
    cursor.insertBlock();
    cursor.insertText(text, errorFormat);
}

void EstimationReport::writeSection(QTextCursor& cursor, const QString& text)
{
    cursor.insertBlock(sectionBlockFormat);
    cursor.insertText(text, headingFormat);
}

void EstimationReport::writeTitle(QTextCursor& cursor, const QString& title)
{
    // A text document already has a first, empty block. The title formats that block instead of
    // inserting one, so no blank paragraph comes before it.
    cursor.setBlockFormat(sectionBlockFormat);
    cursor.insertText(title, titleFormat);
}

// True means that a message was written and the caller should stop. The dataset is tested first,
// so with both missing only that message appears.
bool EstimationReport::writeMissingInputs(QTextCursor& cursor)
{
    if (sorel::currentDatasetId() == -1) {
        writeStateText(cursor, QStringLiteral("No active dataset."));
        return true;
    }
    if (!estimates_) {
        writeStateText(cursor, QStringLiteral("No estimates found."));
        return true;
    }
    return false;
}

int EstimationReport::designReleaseCount()
{
    const int dataset = sorel::currentDatasetId();
    return GroupsReleasesController().designReleaseIds(dataset).size();
}

int EstimationReport::studyType()
{
    return SorelSettings::instance()->value(sorel::StudyTypeKey).toInt();
}

bool EstimationReport::correctionsDisabled()
{
    return SorelSettings::instance()->value(sorel::TagLifeCorrectionsDisabledKey).toBool();
}

// Needs estimates. It also loads the number of decimals from the settings, which the log
// likelihood below already uses.
void EstimationReport::writeHeader(QTextCursor& cursor)
{
    writeSection(cursor, QStringLiteral("Estimates:"));
    estimateDecimals_ = SorelSettings::instance()->value(sorel::PrecisionEstKey).toInt();
    const double logLikelihood = estimates_->logLikelihood();
    const int parameters = estimates_->parameterCount();
    cursor.insertBlock(flushBlockFormat);
    cursor.insertText(QStringLiteral("Log Likelihood: "), boldFormat);
    cursor.insertText(QString::number(logLikelihood, 'f', estimateDecimals_), textFormat);
    cursor.insertBlock(flushBlockFormat);
    cursor.insertText(QStringLiteral("Num Parameters: "), boldFormat);
    cursor.insertText(QString::number(parameters), textFormat);
    cursor.insertBlock(flushBlockFormat);
    cursor.insertText(QStringLiteral("AIC: "), boldFormat);
    // AIC = 2 * (parameters - log likelihood): 4 parameters and -100.5 give 209. Printed with six
    // significant digits, not with the decimals setting.
    cursor.insertText(QString::number(2.0 * (parameters - logLikelihood), 'g', 6), textFormat);
}

// One of three notes is printed: no tag life correction, which goes before the other two, errors
// from the Hessian only, or the legend for the two marks in the titles.
void EstimationReport::writeNotes(QTextCursor& cursor)
{
    const QTextCharFormat strong = strongNoteFormat();
    if (correctionsDisabled()) {
        cursor.insertBlock(flushBlockFormat);
        cursor.insertText(QStringLiteral("Note: Estimates are not adjusted for tag life failure."),
                          strong);
    } else if (!bootstrapper_) {
        cursor.insertBlock(flushBlockFormat);
        cursor.insertText(QStringLiteral("Note: all standard errors are based on "), italicFormat);
        cursor.insertText(QStringLiteral("only "), strong);
        cursor.insertText(QStringLiteral("the inverse Hessian."), italicFormat);
        cursor.insertBlock(flushBlockFormat);
        cursor.insertText(QStringLiteral("For full standard errors on the survival estimates, "
                                         "perform the \"Estimate Full Variance\" action."),
                          italicFormat);
    } else {
        writeSection(cursor, QStringLiteral("Notes:"));
        cursor.insertBlock(flushBlockFormat);
        cursor.insertText(QString(firstMark), textFormat);
        cursor.insertText(QStringLiteral(" Standard error is based on only the inverse Hessian."),
                          italicFormat);
        cursor.insertBlock(flushBlockFormat);
        cursor.insertText(QString(secondMark), textFormat);
        cursor.insertText(QStringLiteral(" Standard error is based on bootstrapping."),
                          italicFormat);
    }
    // Does not depend on the notes above; it can follow any of them.
    if (ratioFlag_) {
        cursor.insertBlock(sectionBlockFormat);
        cursor.insertText(QString(thirdMark) +
                          QStringLiteral(" Since the R2/R3 ratio is greater than 1.0, it is "
                                         "recommended that the ") +
                          QStringLiteral("\"V1\" value be used instead of \"Dam Survival\""));
    }
}

// Chooses the table by study type. The decimals are loaded again first, so a changed precision
// setting takes effect here.
void EstimationReport::writeSurvivalTables(QTextCursor& cursor)
{
    reloadDecimals();
    switch (studyType()) {
    case 0:
        writeSingleSurvival(cursor);
        break;
    case 1:
        writePairedSurvival(cursor);
        break;
    case 2:
        writeTripleSurvival(cursor);
        break;
    default:
        cursor.insertBlock(indentBlockFormat);
        cursor.insertText(QStringLiteral("Study type not implemented yet."), errorFormat);
    }
}

void EstimationReport::writeCaptureTables(QTextCursor& cursor)
{
    reloadDecimals();
    switch (studyType()) {
    // One- and two-release designs share a table, since every release there has the same capture
    // sites; the three-release design needs gaps.
    case 0:
    case 1:
        writeCapture(cursor);
        break;
    case 2:
        writeTripleCapture(cursor);
        break;
    default:
        cursor.insertBlock(indentBlockFormat);
        cursor.insertText(QStringLiteral("Study type not implemented yet."), errorFormat);
    }
}

// Builds the frame that writePair() fills: two header rows, release names in column 0, then two
// columns per title. The result is null when there are no titles, so callers must test it before
// writing cells.
QTextTable* EstimationReport::insertPairTable(QTextCursor& cursor, const Layout& layout,
                                              const QStringList& pairTitles,
                                              const QVector<bool>& secondMarks)
{
    if (pairTitles.isEmpty()) {
        // Too few active sites for a reach: no table of no width.
        cursor.insertBlock(flushBlockFormat);
        cursor.insertText(QStringLiteral("NA"), textFormat);
        return nullptr;
    }
    const int rows = layout.releaseCount() + 2;
    // 3 titles make 7 columns; title m owns columns 2m + 1 and 2m + 2, so the last pair is in 5
    // and 6.
    const int columns = 2 * pairTitles.size() + 1;
    QTextTable* table = cursor.insertTable(rows, columns, tableFormat);
    formatTable(table, true);
    for (int m = 0; m < pairTitles.size(); ++m) {
        // The title spans both columns of its pair in row 0, above "Estimate" and "s.e." in row 1.
        table->mergeCells(0, 2 * m + 1, 1, 2);
        writeCell(table, 0, 2 * m + 1, pairTitles[m], boldCellFormat);
        writeCell(table, 1, 2 * m + 1, QStringLiteral("Estimate"), boldCellFormat);
        writeCell(table, 1, 2 * m + 2, seTitle(secondMarks.value(m)), boldCellFormat);
    }
    for (int k = 0; k < layout.releaseCount(); ++k)
        writeCell(table, k + 2, 0, layout.release(k), boldCellFormat);
    return table;
}

// Must use the same offsets as insertPairTable(): release 1, pair 2 goes to row 3, columns 5 and
// 6. The given format applies to the estimate alone.
void EstimationReport::writePair(QTextTable* table, int k, int m, const QString& estimate,
                                 const QString& error, const QTextCharFormat& estimateFormat)
{
    writeCell(table, k + 2, 2 * m + 1, estimate, estimateFormat);
    writeCell(table, k + 2, 2 * m + 2, error, cellFormat);
}

// Called after each table, since insertTable() leaves the cursor inside the first cell. After the
// "NA" text, when there is no table, it changes nothing that matters.
void EstimationReport::endTable(QTextCursor& cursor)
{
    cursor.movePosition(QTextCursor::End);
}
