/*
 * Supplies what the reports share on top of the Qt report base: decimals for numbers, window
 * titles, table shading and bounds-checked cell writing. The two decimals are members refreshed
 * from the settings, so estimateTextRule() is as current as the last reload. A writer therefore
 * fetches document() first, then builds its tables, fills them through writeCell() and shades them
 * with formatTable().
 */
#include "reports/SorelReport.h"

#include "reports/registry/OutputKinds.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QTextCursor>
#include <QTextTable>

SorelReport::SorelReport(int reportKind, zor::ThreadRunner* runner)
    : zor::QtReport(reportKind, runner)
{
}

QTextDocument* SorelReport::document()
{
    // Comes before the base call so that the caller already formats with the new decimals; text
    // written earlier is not reformatted.
    reloadDecimals();
    return zor::QtReport::document();
}

sorel::EstimateTextRule SorelReport::estimateTextRule() const
{
    return {'f', estimateDecimals_, errorDecimals_, true, QString()};
}

void SorelReport::reloadDecimals()
{
    SorelSettings* settings = SorelSettings::instance();
    // A value that does not convert to a number gives 0 decimals here, not the members' initial 4
    // and 3.
    estimateDecimals_ = settings->value(sorel::PrecisionEstKey).toInt();
    errorDecimals_ = settings->value(sorel::PrecisionErrKey).toInt();
}

QString SorelReport::reportTitle(int reportKind)
{
    switch (reportKind) {
    case sorel::CaptHistReportKind:
        return QStringLiteral("Capture History Report");
    case sorel::ClosedFormReportKind:
        return QStringLiteral("Closed Form Parameter Report");
    case sorel::ClosedFormCumReportKind:
        return QStringLiteral("Closed Form Cumulative Survival Report");
    case sorel::CjsReportKind:
        return QStringLiteral("Cormac-Jolly-Seber Report");
    case sorel::CjsCovarReportKind:
        return QStringLiteral("Cormac-Jolly-Seber Covariance Report");
    case sorel::DatasetReportKind:
        return QStringLiteral("Dataset Report");
    case sorel::ModeledCovarReportKind:
        return QStringLiteral("Survival Covariance Report");
    case sorel::ModeledCumReportKind:
        return QStringLiteral("Cumulative Survival Report");
    case sorel::ModeledReportKind:
        return QStringLiteral("Modeled Parameter Report");
    case sorel::TagLifeReportKind:
        return QStringLiteral("Tag Life Correction Table Report");
    case sorel::TagLifeDataReportKind:
        return QStringLiteral("Tag Life Data Report");
    default:
        return QStringLiteral("Sorel Report");
    }
}

void SorelReport::formatTable(QTextTable* table, bool twoHeaderRows)
{
    if (!table)
        return;
    setTableBlockFormat(table, centerCellBlockFormat);
    // A one-row table asked for two header rows gets one, so the range stays inside the table;
    // with five rows it gets two.
    const int headerRows = twoHeaderRows ? std::min(2, table->rows()) : 1;
    setCellBlockFormat(table, centerHeaderBlockFormat, 0, 0, headerRows, table->columns());
    // Comes last because the top-left cells lie in both ranges, and column 0 has to end up
    // left-aligned.
    setCellBlockFormat(table, leftHeaderBlockFormat, 0, 0, table->rows(), 1);
}

void SorelReport::setDataMgr(sorel::DataMgr*)
{
}

void SorelReport::writeCell(QTextTable* table, int row, int column, const QString& text,
                            const QTextCharFormat& format)
{
    // A cell outside the table is skipped silently, but the table itself must not be null.
    if (row < 0 || column < 0 || row >= table->rows() || column >= table->columns())
        return;
    table->cellAt(row, column).firstCursorPosition().insertText(text, format);
}

void SorelReport::writeCell(QTextTable* table, int row, int column, const QString& text)
{
    if (row < 0 || column < 0 || row >= table->rows() || column >= table->columns())
        return;
    // The text goes in front of what the cell already holds and takes the character format found
    // there.
    table->cellAt(row, column).firstCursorPosition().insertText(text);
}
