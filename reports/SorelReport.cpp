#include "reports/SorelReport.h"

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
    estimateDecimals_ = settings->value(sorel::PrecisionEstKey).toInt();
    errorDecimals_ = settings->value(sorel::PrecisionErrKey).toInt();
}

QString SorelReport::reportTitle(int reportKind)
{
    switch (reportKind) {
    case 0:
        return QStringLiteral("Capture History Report");
    case 1:
        return QStringLiteral("Closed Form Parameter Report");
    case 2:
        return QStringLiteral("Closed Form Cumulative Survival Report");
    case 3:
        return QStringLiteral("Cormac-Jolly-Seber Report");
    case 5:
        return QStringLiteral("Cormac-Jolly-Seber Covariance Report");
    case 6:
        return QStringLiteral("Dataset Report");
    case 7:
        return QStringLiteral("Survival Covariance Report");
    case 8:
        return QStringLiteral("Cumulative Survival Report");
    case 9:
        return QStringLiteral("Modeled Parameter Report");
    case 10:
        return QStringLiteral("Tag Life Correction Table Report");
    case 11:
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
    const int headerRows = twoHeaderRows ? std::min(2, table->rows()) : 1;
    setCellBlockFormat(table, centerHeaderBlockFormat, 0, 0, headerRows, table->columns());
    setCellBlockFormat(table, leftHeaderBlockFormat, 0, 0, table->rows(), 1);
}

void SorelReport::setDataMgr(sorel::DataMgr*)
{
}

void SorelReport::writeCell(QTextTable* table, int row, int column, const QString& text,
                            const QTextCharFormat& format)
{
    if (row < 0 || column < 0 || row >= table->rows() || column >= table->columns())
        return;
    table->cellAt(row, column).firstCursorPosition().insertText(text, format);
}

void SorelReport::writeCell(QTextTable* table, int row, int column, const QString& text)
{
    if (row < 0 || column < 0 || row >= table->rows() || column >= table->columns())
        return;
    table->cellAt(row, column).firstCursorPosition().insertText(text);
}
