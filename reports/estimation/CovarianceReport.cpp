/*
 * Writes the survival covariance matrix of a single-release study and a key that spells out its
 * labels. Both run over a flat parameter index p that is release-major: with a fixed number of
 * reaches, p / reaches is the release and p % reaches + 1 the reach. writeCovariance() prints the
 * matrix or a state text and tells the caller whether to go on with writeKey(). The two subclasses
 * differ in title, in report kind, and in the note that the modeled report puts between matrix and
 * key.
 */
#include "reports/estimation/CovarianceReport.h"

#include "estimation/estimates/Estimates.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/settings/CurrentDataset.h"

#include <QTextCursor>
#include <QTextTable>

namespace sorel {

CovarianceReport::CovarianceReport(int kind, zor::ThreadRunner* runner)
    : EstimationReport(kind, runner)
{
}

QString CovarianceReport::covarianceLabel(int release, int reach)
{
    // The release counts from 0 but the reach already from 1, so only the release is shifted: (1,
    // 2) gives "R2 S2".
    return QStringLiteral("R%1 S%2").arg(release + 1).arg(reach);
}

// Only a missing dataset suppresses the key. Missing estimates and a wrong study type print their
// message and still return true, since the key needs just the layout.
bool CovarianceReport::writeCovariance(QTextCursor& cursor)
{
    if (currentDatasetId() == -1) {
        writeStateText(cursor, QStringLiteral("No active dataset."));
        return false;
    }
    if (!estimates()) {
        writeStateText(cursor, QStringLiteral("No estimates found."));
        return true;
    }
    if (studyType() != 0) {
        writeStateText(cursor, QStringLiteral("Only valid for single-release study."));
        return true;
    }
    const Layout layout = Layout::read();
    // The last active site ends no survival reach, and with a virtual release the first one only
    // starts one: 4 active sites give 3 reaches, or 2 with a virtual release. The lower bound of 0
    // keeps the table size valid when there are too few sites.
    const int reaches = std::max(0, layout.siteCount() - (layout.virtualRelease ? 2 : 1));
    const int parameters = layout.releaseCount() * reaches;
    // One extra row and column for the labels. Without parameters a single empty cell remains, and
    // the loops that divide by reaches do not run.
    const int n = parameters + 1;
    QTextTable* table = cursor.insertTable(n, n, tableFormat);
    formatTable(table, false);
    for (int p = 0; p < parameters; ++p) {
        // With 3 reaches, p = 4 is release 1, reach 2, and reads "R2 S2".
        const QString label = covarianceLabel(p / reaches, p % reaches + 1);
        writeCell(table, p + 1, 0, label, boldFormat);
        writeCell(table, 0, p + 1, label, boldFormat);
    }
    // Both halves of the matrix are filled. The diagonal, in bold, holds the variances; the 15
    // decimals do not depend on the precision setting.
    for (int p = 0; p < parameters; ++p)
        for (int q = 0; q < parameters; ++q) {
            const double value = estimates()->survivalCovariance(p / reaches, p % reaches + 1,
                                                                 q / reaches, q % reaches + 1);
            writeCell(table, p + 1, q + 1, QString::number(value, 'f', 15),
                      p == q ? boldFormat : textFormat);
        }
    cursor.movePosition(QTextCursor::End);
    return true;
}

void CovarianceReport::writeKey(QTextCursor& cursor)
{
    writeSection(cursor, QStringLiteral("Key"));
    const Layout layout = Layout::read();
    const QStringList reachNames = layout.survivalReachTitles();
    // Has to match the reach count in writeCovariance(), or the same p would carry different
    // labels in matrix and key.
    const int reaches = reachNames.size();
    const int parameters = layout.releaseCount() * reaches;
    if (parameters == 0) {
        // Too few active sites for a survival reach.
        cursor.insertBlock(flushBlockFormat);
        cursor.insertText(QStringLiteral("NA"), textFormat);
        return;
    }
    QTextTable* table = cursor.insertTable(parameters, 2, tableFormat);
    for (int p = 0; p < parameters; ++p) {
        writeCell(table, p, 0, covarianceLabel(p / reaches, p % reaches + 1), boldFormat);
        writeCell(table, p, 1,
                  layout.release(p / reaches) + QStringLiteral(", ") + reachNames[p % reaches]);
    }
    cursor.movePosition(QTextCursor::End);
}

CjsCovarianceReport::CjsCovarianceReport(zor::ThreadRunner* runner)
    : CovarianceReport(CjsCovarReportKind, runner)
{
}

void CjsCovarianceReport::writeDocument()
{
    QTextCursor cursor(document());
    writeTitle(cursor, QStringLiteral("CJS Survival Covariance Report"));
    if (writeCovariance(cursor))
        writeKey(cursor);
}

ModeledCovarianceReport::ModeledCovarianceReport(zor::ThreadRunner* runner)
    : CovarianceReport(ModeledCovarReportKind, runner)
{
}

void ModeledCovarianceReport::writeDocument()
{
    QTextCursor cursor(document());
    writeTitle(cursor, QStringLiteral("Modeled Survival Covariance Report"));
    // The result is kept because the note comes between the matrix and the key; the note is
    // printed after a state text too.
    const bool key = writeCovariance(cursor);
    const QTextCharFormat strong = strongNoteFormat();
    cursor.insertBlock(flushBlockFormat);
    if (!correctionsDisabled()) {
        cursor.insertText(QStringLiteral("Note: all variances are based on "), italicFormat);
        cursor.insertText(QStringLiteral("only "), strong);
        cursor.insertText(QStringLiteral("the inverse Hessian.\n"), italicFormat);
    } else {
        cursor.insertText(QStringLiteral("Note: Estimates are not adjusted for tag failure."),
                          strong);
    }
    cursor.movePosition(QTextCursor::End);
    if (key)
        writeKey(cursor);
}

} // namespace sorel
