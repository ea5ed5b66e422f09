/*
 * Prints the curve and truncation stored for each tag-life dataset and, when there are at least
 * two of them and a current dataset is set, which one each lot uses. A plain struct gathers the
 * settings and query results in one read, and the writer then lays them out through a single text
 * cursor. Disabled corrections or an empty list of datasets end the report early with one line
 * under the title.
 */
#include "reports/taglife/TagLifeDataReport.h"

#include "reports/registry/OutputKinds.h"
#include "reports/taglife/TagLifeNames.h"
#include "studydb/queries/LotsController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QTextCursor>
#include <QTextTable>
#include <QVariantMap>
#include <QVector>

namespace {

// What the report prints: the tag-life datasets with the stored curve choices and truncations
// and, when there are several, the tag-life dataset of each lot of the current dataset.
struct TagLifeData {
    static TagLifeData read();
    // Whether the report shows the lot mapping.
    bool showsMapping() const { return dataset != -1 && names.size() >= 2; }

    bool correctionsDisabled = false;
    QMap<int, QString> names;
    // Both maps are keyed by the tag-life dataset's id written as decimal text, because a
    // QVariantMap has string keys.
    QVariantMap curves;
    QVariantMap truncations;
    // With -1 there is no current dataset, so showsMapping() is false however many tag-life
    // datasets exist.
    int dataset = -1;
    QVector<int> lotIds;
    QMap<int, QString> lotNames;
    // Lot id to its tag-life dataset's name; empty for none.
    QMap<int, QString> lotTagLifeNames;
};

// The lot members are filled only if the mapping will be printed. A new early exit here needs a
// matching one in writeDocument(), or empty lots would be printed as "None defined".
TagLifeData TagLifeData::read()
{
    TagLifeData data;
    SorelSettings* settings = SorelSettings::instance();
    TagLifeDatasetsController tagLifeDatasets;
    data.names = tagLifeDatasets.names();
    data.correctionsDisabled = settings->value(sorel::TagLifeCorrectionsDisabledKey).toBool();
    data.curves = settings->value(sorel::TagLifeCurveKey).toMap();
    data.truncations = settings->value(sorel::TagLifeTruncationKey).toMap();
    data.dataset = sorel::currentDatasetId();
    if (data.correctionsDisabled || !data.showsMapping())
        return data;
    LotsController lots;
    data.lotIds = lots.lotIds(data.dataset);
    data.lotNames = lots.lotNames(data.dataset);
    // A lot whose id matches no tag-life dataset gets an empty name here, which the mapping table
    // prints as "NA".
    for (int lot : data.lotIds)
        data.lotTagLifeNames.insert(
            lot, sorel::tagLifeDatasetName(tagLifeDatasets, lots.tagLifeDatasetId(lot)));
    return data;
}

} // namespace

TagLifeDataReport::TagLifeDataReport(zor::ThreadRunner* runner)
    : SorelReport(sorel::TagLifeDataReportKind, runner)
{
}

void TagLifeDataReport::writeDocument()
{
    QTextCursor cursor(document());
    cursor.setBlockFormat(paragraphFormat);
    cursor.insertText(QStringLiteral("Tag Life Data"), titleFormat);
    const TagLifeData data = TagLifeData::read();
    const QMap<int, QString>& names = data.names;
    // A copy, so that the margin of the "None" lines does not reach the other paragraphs.
    QTextBlockFormat indented = paragraphFormat;
    indented.setLeftMargin(20);
    if (data.correctionsDisabled) {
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
    // Row 0 holds the headings, so three datasets make a table of four rows.
    QTextTable* table = cursor.insertTable(names.size() + 1, 3, tableFormat);
    setCellBlockFormat(table, centerHeaderBlockFormat, 0, 0, 1, 3);
    writeCell(table, 0, 0, QStringLiteral("Dataset"), boldCellFormat);
    writeCell(table, 0, 1, QStringLiteral("Curve"), boldCellFormat);
    writeCell(table, 0, 2, QStringLiteral("Truncations"), boldCellFormat);
    int row = 1;
    for (auto it = names.cbegin(); it != names.cend(); ++it, ++row) {
        // Dataset 7 is looked up as "7". With no entry under that key the curve reads "None" and
        // the truncation 0.
        const QString key = QString::number(it.key());
        const QString curve = data.curves.contains(key)
                                  ? SorelSettings::tagLifeCurveName(data.curves.value(key).toInt())
                                  : QStringLiteral("None");
        table->cellAt(row, 0).setFormat(paddedCellFormat);
        table->cellAt(row, 1).setFormat(paddedCellFormat);
        writeCell(table, row, 0, it.value(), cellFormat);
        writeCell(table, row, 1, curve, cellFormat);
        writeCell(table, row, 2, QString::number(data.truncations.value(key, 0).toInt()),
                  cellFormat);
    }
    // insertTable() leaves the cursor in the first cell. Without this move the next heading would
    // be written inside the table.
    cursor.movePosition(QTextCursor::End);

    // The same test that made read() fetch the lots, so past this point an empty list means the
    // dataset has no lots.
    if (!data.showsMapping())
        return;
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Dataset Mapping:"), headingFormat);
    const QVector<int>& lotIds = data.lotIds;
    if (lotIds.isEmpty()) {
        cursor.insertBlock(indented);
        cursor.insertText(QStringLiteral("None defined"), textFormat);
        return;
    }
    QTextTable* mapping = cursor.insertTable(lotIds.size() + 1, 2, tableFormat);
    setCellBlockFormat(mapping, centerHeaderBlockFormat, 0, 0, 1, 2);
    writeCell(mapping, 0, 0, QStringLiteral("Lot"), boldCellFormat);
    writeCell(mapping, 0, 1, QStringLiteral("Dataset"), boldCellFormat);
    // r counts table rows below the heading, so the lot in row r is element r - 1.
    for (int r = 1; r <= lotIds.size(); ++r) {
        const int lot = lotIds[r - 1];
        const QString name = data.lotTagLifeNames.value(lot);
        mapping->cellAt(r, 0).setFormat(paddedCellFormat);
        writeCell(mapping, r, 0, data.lotNames.value(lot), cellFormat);
        writeCell(mapping, r, 1, name.isEmpty() ? QStringLiteral("NA") : name, cellFormat);
    }
    cursor.movePosition(QTextCursor::End);
}
