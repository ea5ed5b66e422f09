#include "reports/taglife/TagLifeDataReport.h"

#include "reports/taglife/TagLifeNames.h"
#include "studydb/queries/LotsController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QTextCursor>
#include <QTextTable>
#include <QVariantMap>

TagLifeDataReport::TagLifeDataReport(zor::ThreadRunner* runner) : SorelReport(11, runner)
{
}

void TagLifeDataReport::writeDocument()
{
    QTextCursor cursor(document());
    SorelSettings* settings = SorelSettings::instance();
    cursor.setBlockFormat(paragraphFormat);
    cursor.insertText(QStringLiteral("Tag Life Data"), titleFormat);
    TagLifeDatasetsController tagLifeDatasets;
    const QMap<int, QString> names = tagLifeDatasets.names();
    QTextBlockFormat indented = paragraphFormat;
    indented.setLeftMargin(20);
    if (settings->value(sorel::TagLifeCorrectionsDisabledKey).toBool()) {
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("Tag life corrections disabled"), textFormat);
        return;
    }
    if (names.isEmpty()) {
        cursor.insertBlock(indented);
        cursor.insertText(QStringLiteral("None loaded"), textFormat);
        return;
    }
    cursor.insertBlock();
    cursor.insertText(names.size() == 1 ? QStringLiteral("Tag Life Dataset:")
                                        : QStringLiteral("Tag Life Datasets:"),
                      headingFormat);
    const QVariantMap curves = settings->value(sorel::TagLifeCurveKey).toMap();
    const QVariantMap truncations = settings->value(sorel::TagLifeTruncationKey).toMap();
    QTextTable* table = cursor.insertTable(names.size() + 1, 3, tableFormat);
    setCellBlockFormat(table, centerHeaderBlockFormat, 0, 0, 1, 3);
    writeCell(table, 0, 0, QStringLiteral("Dataset"), boldCellFormat);
    writeCell(table, 0, 1, QStringLiteral("Curve"), boldCellFormat);
    writeCell(table, 0, 2, QStringLiteral("Truncations"), boldCellFormat);
    int row = 1;
    for (auto it = names.cbegin(); it != names.cend(); ++it, ++row) {
        const QString key = QString::number(it.key());
        const QString curve = curves.contains(key)
                                  ? SorelSettings::tagLifeCurveName(curves.value(key).toInt())
                                  : QStringLiteral("None");
        table->cellAt(row, 0).setFormat(paddedCellFormat);
        table->cellAt(row, 1).setFormat(paddedCellFormat);
        writeCell(table, row, 0, it.value(), cellFormat);
        writeCell(table, row, 1, curve, cellFormat);
        writeCell(table, row, 2, QString::number(truncations.value(key, 0).toInt()), cellFormat);
    }
    cursor.movePosition(QTextCursor::End);

    const int dataset = settings->value(sorel::CurrentDatsetKey).toInt();
    if (dataset == -1 || names.size() < 2)
        return;
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Dataset Mapping:"), headingFormat);
    LotsController lots;
    const QVector<int> lotIds = lots.lotIds(dataset);
    if (lotIds.isEmpty()) {
        cursor.insertBlock(indented);
        cursor.insertText(QStringLiteral("None defined"), textFormat);
        return;
    }
    const QMap<int, QString> lotNames = lots.lotNames(dataset);
    QTextTable* mapping = cursor.insertTable(lotIds.size() + 1, 2, tableFormat);
    setCellBlockFormat(mapping, centerHeaderBlockFormat, 0, 0, 1, 2);
    writeCell(mapping, 0, 0, QStringLiteral("Lot"), boldCellFormat);
    writeCell(mapping, 0, 1, QStringLiteral("Dataset"), boldCellFormat);
    for (int r = 1; r <= lotIds.size(); ++r) {
        const int lot = lotIds[r - 1];
        const QString name = sorel::tagLifeDatasetName(tagLifeDatasets, lots.tagLifeDatasetId(lot));
        mapping->cellAt(r, 0).setFormat(paddedCellFormat);
        writeCell(mapping, r, 0, lotNames.value(lot), cellFormat);
        writeCell(mapping, r, 1, name.isEmpty() ? QStringLiteral("NA") : name, cellFormat);
    }
    cursor.movePosition(QTextCursor::End);
}
