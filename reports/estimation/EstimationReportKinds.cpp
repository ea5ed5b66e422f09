/*
 * Writes the title, sections and closing configuration of six estimate reports. Each writeDocument
 * opens a cursor on the report's document, stops early if the dataset or the estimates are
 * missing, and otherwise picks its sections, in most kinds by study type and number of design
 * releases. The base class fills the tables from the estimate set it holds, so setDataMgr or
 * setInputs has to come before the report is run. Sections land in call order at the cursor, and
 * writeNotes depends on a ratio flag that writeDesignSurvival sets.
 */
#include "reports/estimation/EstimationReportKinds.h"

#include "estimation/estimates/Estimates.h"
#include "reports/registry/OutputKinds.h"

#include <QTextCursor>

namespace {

// The closed-form and modeled cumulative kinds both stop with this text when the study type is not
// 0.
const QString OnlySingleRelease = QStringLiteral("Only valid for a single-release study.");

} // namespace

CFParameterReport::CFParameterReport(zor::ThreadRunner* runner)
    : EstimationReport(sorel::ClosedFormReportKind, runner)
{
}

void CFParameterReport::writeDocument()
{
    QTextCursor cursor(document());
    writeTitle(cursor, QStringLiteral("Closed Form Parameter Report"));
    if (writeMissingInputs(cursor))
        return;
    paddedCellFormat.setLeftPadding(20);
    const int design = studyType();
    // Study type 0 has no design survival, so its summary is the pooled table, and only with two
    // or more releases; with one release the report goes straight to the detail. Other types get
    // the design survival, and type 2 also the V1, R2 and R3 rows.
    if (design == 0) {
        if (designReleaseCount() > 1) {
            writeSection(cursor, QStringLiteral("Pooled Survival:"));
            writePooledSurvival(cursor);
        }
    } else {
        writeSection(cursor, QStringLiteral("Overall Survival:"));
        writeDesignSurvival(cursor);
        if (design == 2) {
            writeSection(cursor, QStringLiteral("Survival Summary:"));
            writeVirtualReleaseSummary(cursor);
        }
    }
    writeSection(cursor, QStringLiteral("Survival Detail:"));
    writeSurvivalTables(cursor);
    writeSection(cursor, QStringLiteral("Capture Detail:"));
    writeCaptureTables(cursor);
    cursor.insertBlock(flushBlockFormat);
    if (correctionsDisabled()) {
        cursor.insertText(QStringLiteral("Note: Estimates are not adjusted for tag failure."),
                          strongNoteFormat());
    } else {
        cursor.insertText(QStringLiteral("Note: The standard errors include all sources of "
                                         "variation - from both the release-recapture estimation"),
                          italicFormat);
        // The sentence is broken over two blocks, so its halves must stay together and in this
        // order.
        cursor.insertBlock(flushBlockFormat);
        cursor.insertText(QStringLiteral("and the tag-life estimation."), italicFormat);
    }
    writeSection(cursor, QStringLiteral("Configuration:"));
    writeConfiguration(&cursor, false);
}

CjsReport::CjsReport(zor::ThreadRunner* runner) : EstimationReport(sorel::CjsReportKind, runner)
{
}

// Needs no test of the study type: the survival and capture calls choose the tables of the design
// themselves.
void CjsReport::writeDocument()
{
    QTextCursor cursor(document());
    writeTitle(cursor, QStringLiteral("Cormack-Jolly-Seber Report"));
    if (writeMissingInputs(cursor))
        return;
    writeSection(cursor, QStringLiteral("Survival Estimates:"));
    writeSurvivalTables(cursor);
    writeSection(cursor, QStringLiteral("Capture Estimates:"));
    writeCaptureTables(cursor);
    writeSection(cursor, QStringLiteral("Configuration:"));
    writeConfiguration(&cursor, false);
}

CumulativeCjsReport::CumulativeCjsReport(zor::ThreadRunner* runner)
    : EstimationReport(sorel::CjsCumReportKind, runner)
{
}

// Uses the by-release table for every study type, without the single-release test of the other two
// cumulative kinds.
void CumulativeCjsReport::writeDocument()
{
    QTextCursor cursor(document());
    writeTitle(cursor, QStringLiteral("Cormack-Jolly-Seber Cumulative Survival Report"));
    if (writeMissingInputs(cursor))
        return;
    writeSection(cursor, QStringLiteral("Cumulative Survival Estimates:"));
    writeCumulativeSurvival(cursor);
    writeSection(cursor, QStringLiteral("Configuration:"));
    writeConfiguration(&cursor, false);
}

ParameterReport::ParameterReport(zor::ThreadRunner* runner)
    : EstimationReport(sorel::ModeledReportKind, runner)
{
}

void ParameterReport::writeDocument()
{
    QTextCursor cursor(document());
    writeTitle(cursor, QStringLiteral("Modeled Parameter Report"));
    if (writeMissingInputs(cursor))
        return;
    // Reads the estimates, so it has to follow writeMissingInputs, which returns true when there
    // are none. Leaving here keeps the header, tables and notes of an incomplete set out of the
    // document.
    if (!estimates()->correctionComplete()) {
        writeStateText(cursor, QStringLiteral("Insufficient data for estimates"));
        return;
    }
    writeHeader(cursor);
    switch (studyType()) {
    case 0:
        if (designReleaseCount() > 1) {
            writeSection(cursor, QStringLiteral("Pooled Survival:"));
            writePooledSurvival(cursor);
        }
        break;
    case 1:
        writeSection(cursor, QStringLiteral("Paired Survival:"));
        writeDesignSurvival(cursor);
        break;
    // writeDesignSurvival compares R3 with R2 and sets the ratio flag for this type alone, so it
    // must run before writeNotes below, which adds its advice by that flag.
    case 2:
        writeSection(cursor, QStringLiteral("Dam Survival:"));
        writeDesignSurvival(cursor);
        writeSection(cursor, QStringLiteral("Survival Summary:"));
        writeVirtualReleaseSummary(cursor);
        break;
    default:
        break;
    }
    writeSection(cursor, QStringLiteral("Survival Detail for Fitted Model:"));
    writeSurvivalTables(cursor);
    writeSection(cursor, QStringLiteral("Capture Detail for Fitted Model:"));
    writeCaptureTables(cursor);
    writeNotes(cursor);
    writeSection(cursor, QStringLiteral("Configuration:"));
    // True only while a bootstrapper is held, that is, after a finished bootstrap.
    writeConfiguration(&cursor, bootstrapper() != nullptr);
}

namespace sorel {

CFCumulativeSurvivalReport::CFCumulativeSurvivalReport(zor::ThreadRunner* runner)
    : EstimationReport(ClosedFormCumReportKind, runner)
{
}

void CFCumulativeSurvivalReport::writeDocument()
{
    QTextCursor cursor(document());
    writeTitle(cursor, QStringLiteral("Closed Form Cumulative Survival Report"));
    if (writeMissingInputs(cursor))
        return;
    if (studyType() != 0) {
        writeStateText(cursor, OnlySingleRelease);
        return;
    }
    if (designReleaseCount() > 1) {
        writeSection(cursor, QStringLiteral("Cumulative Pooled Survival:"));
        writePooledCumulativeSurvival(cursor);
    }
    writeSection(cursor, QStringLiteral("Cumulative Survival Detail:"));
    writeCumulativeSurvival(cursor);
    // Here a note appears only without corrections; the closed-form parameter report has a text
    // for both cases.
    if (correctionsDisabled()) {
        cursor.insertBlock(flushBlockFormat);
        cursor.insertText(QStringLiteral("Note: Estimates are not adjusted for tag failure."),
                          strongNoteFormat());
    }
    writeSection(cursor, QStringLiteral("Configuration:"));
    writeConfiguration(&cursor, false);
}

ModeledCumulativeSurvivalReport::ModeledCumulativeSurvivalReport(zor::ThreadRunner* runner)
    : EstimationReport(ModeledCumReportKind, runner)
{
}

void ModeledCumulativeSurvivalReport::writeDocument()
{
    QTextCursor cursor(document());
    writeTitle(cursor, QStringLiteral("Modeled Cumulative Survival Report"));
    // The header comes before the check for missing inputs and so needs its own null test. It
    // therefore also stands above the message given to a study that is not single-release.
    if (estimates())
        writeHeader(cursor);
    if (writeMissingInputs(cursor))
        return;
    if (studyType() != 0) {
        writeStateText(cursor, OnlySingleRelease);
        return;
    }
    if (designReleaseCount() > 1) {
        writeSection(cursor, QStringLiteral("Cumulative Pooled Survival:"));
        writePooledCumulativeSurvival(cursor);
    }
    writeSection(cursor, QStringLiteral("Cumulative Survival Detail for the Fitted Model:"));
    writeCumulativeSurvival(cursor);
    writeNotes(cursor);
    writeSection(cursor, QStringLiteral("Configuration:"));
    writeConfiguration(&cursor, false);
}

} // namespace sorel
