// SorelReport::writeConfiguration: the table of the choices the results rest on.
#include "reports/SorelReport.h"

#include "estimation/likelihood/CheckMap.h"
#include "numerics/optimize/OptimizerFactory.h"
#include "reports/config/AttributeGroupChoice.h"
#include "reports/config/ConstraintLabeler.h"
#include "reports/registry/OutputKinds.h"
#include "reports/taglife/TagLifeNames.h"
#include "studydb/queries/DatasetsController.h"
#include "studydb/queries/GroupsController.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/LotsController.h"
#include "studydb/queries/ReleasesController.h"
#include "studydb/queries/SitesController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QTextCursor>
#include <QTextTable>
#include <QVector>

#include <memory>

namespace {

// The marked cells of a stored constraint grid as "column_label" texts, or "none".
template <typename Label>
QString constraintText(const QVariant& stored, const ConstraintLabeler& labeler, Label label)
{
    QString text;
    // A setting that holds no map converts to an empty one, which ends as "none".
    const sorel::CheckMap marks = sorel::checkMapFromVariantMap(stored.toMap());
    for (auto it = marks.cbegin(); it != marks.cend(); ++it) {
        // The map can hold cells that are present but false, so presence alone does not mean
        // marked.
        if (!it.value())
            continue;
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        // The key is row first, column second. A column labelled A and a cell labelled 2 give
        // "A_2", and further marks follow after a comma.
        text += labeler.columnLabel(it.key().second) + QLatin1Char('_') +
                label(it.key().first, it.key().second);
    }
    return text.isEmpty() ? QStringLiteral("none") : text;
}

// The name of the site at the smallest marked row of the column below siteCount; "NA" for none.
QString firstCommonSite(const sorel::CheckMap& marks, int column, int siteCount,
                        const QStringList& siteNames)
{
    // Returning at the first hit gives the smallest row only because the map is walked in
    // ascending key order, row before column. With a siteCount of 3, a mark in row 3 or beyond is
    // passed over.
    for (auto it = marks.cbegin(); it != marks.cend(); ++it)
        if (it.value() && it.key().second == column && it.key().first >= 0 &&
            it.key().first < siteCount)
            return siteNames.value(it.key().first);
    return QStringLiteral("NA");
}

// One label of the table with its values, one table row each; the label's cell spans them.
struct ConfigurationEntry {
    QString label;
    // An empty list takes no table row, and its label is then left out as well.
    QStringList values;
};

// The table's entries for the dataset, read from the settings and the study database.
QVector<ConfigurationEntry> readConfiguration(int dataset, int reportKind,
                                              bool showBootstrapIterations)
{
    SorelSettings* settings = SorelSettings::instance();
    GroupsReleasesController groupsReleases;
    SitesController sites;
    // Entries appear in the table in the order they are appended here.
    QVector<ConfigurationEntry> entries;
    entries.append({QStringLiteral("Dataset"), {DatasetsController().name(dataset)}});

    const sorel::AttributeGroupChoice attributeGroups = sorel::AttributeGroupChoice::read(dataset);
    if (attributeGroups.namesGroups())
        entries.append({QStringLiteral("Attribute Group"), {attributeGroups.text()}});

    // Three outcomes: "NA" when corrections are disabled, one line per lot when tag-life datasets
    // exist, and otherwise an empty list, which drops the label from the table.
    QStringList curves;
    TagLifeDatasetsController tagLifeDatasets;
    if (settings->value(sorel::TagLifeCorrectionsDisabledKey).toBool()) {
        curves << QStringLiteral("NA");
    } else if (tagLifeDatasets.count() > 0) {
        LotsController lots;
        const QMap<int, QString> lotNames = lots.lotNames(dataset);
        for (int lot : lots.lotIds(dataset)) {
            const int tagLifeId = lots.tagLifeDatasetId(lot);
            curves << QStringLiteral("Lot ") + lotNames.value(lot) + QStringLiteral(" / ") +
                          sorel::tagLifeDatasetName(tagLifeDatasets, tagLifeId) +
                          QStringLiteral(": ") + tagLifeDatasets.curveName(tagLifeId);
        }
    }
    entries.append({QStringLiteral("Tag Life Curves"), curves});

    QStringList groups;
    const QMap<int, QString> releaseNames = ReleasesController().releaseNameMap(dataset);
    const QMap<int, QString> groupNames = GroupsController::groupNames();
    for (int group : GroupsController().designGroups()) {
        const QVector<int> releases = groupsReleases.releaseIds(dataset, group);
        const QString prefix = groupNames.value(group) + QStringLiteral(": ");
        // A design group without releases still gets a line, so the gap is visible in the report.
        if (releases.isEmpty())
            groups << prefix + QStringLiteral("No releases defined");
        for (int release : releases)
            groups << prefix + releaseNames.value(release);
    }
    entries.append({QStringLiteral("Groups"), groups});

    QStringList activeSites;
    const QMap<int, QString> siteNames = sites.siteNameMap(dataset);
    // The list's size before the append is the site's number, so active sites A and B become "D0:
    // A" and "D1: B".
    for (int id : sites.activeSiteIds(dataset))
        activeSites << QStringLiteral("D%1: ").arg(activeSites.size()) + siteNames.value(id);
    entries.append({QStringLiteral("Active Detection Sites"), activeSites});

    const std::unique_ptr<zor::OptimizerI> optimizer =
        zor::createOptimizerFromString(settings->stringValue(sorel::OptimizerKey));
    // If the factory returns null the value is one empty string, not an empty list, so the row
    // stays with a blank value.
    entries.append(
        {QStringLiteral("Optimizer"), {optimizer ? optimizer->description() : QString()}});

    // Only the modeled parameter report has this row; there, "NA" stands in for the number when
    // the caller does not want the iterations shown.
    if (reportKind == sorel::ModeledReportKind)
        entries.append(
            {QStringLiteral("Number of Variance Bootstrap Iterations"),
             {showBootstrapIterations
                  ? QString::number(
                        settings->value(sorel::FullVarianceBootstrapIterationsUsedKey).toInt())
                  : QStringLiteral("NA")}});

    // Built once for both constraint grids; the lambdas hold it by reference and are used up
    // within each append.
    const ConstraintLabeler labeler(settings->value(sorel::StudyTypeKey).toInt(),
                                    settings->value(sorel::UsingVirtualReleaseKey).toBool(),
                                    dataset);
    entries.append({QStringLiteral("Survival parameters logististically constrained"),
                    {constraintText(settings->value(sorel::ConstrainSurvivalParamsKey), labeler,
                                    [&](int r, int c) { return labeler.survivalLabel(r, c); })}});
    // The cell part of a capture label depends on the row alone; the column enters through
    // columnLabel().
    entries.append({QStringLiteral("Capture parameters fixed at 1.0"),
                    {constraintText(settings->value(sorel::ConstrainCaptureParamsKey), labeler,
                                    [&](int r, int) { return labeler.captureLabel(r); })}});

    // Parameters can only be common between group-release pairs, so with one pair or none these
    // three rows are omitted.
    if (groupsReleases.groupReleasePairs().size() > 1) {
        const sorel::CheckMap common =
            sorel::checkMapFromVariantMap(settings->value(sorel::CommonParamsKey).toMap());
        const QStringList allSiteNames = sites.siteNames(dataset);
        // Counts active sites only, which bounds the grid rows that firstCommonSite() may report
        // as a site.
        const int siteCount = activeSites.size();
        bool finalCommon = false;
        // Columns 0 and 1 carry the survival and capture marks read below. A single mark in any
        // later column, whatever its row, is enough for "common".
        for (auto it = common.cbegin(); it != common.cend(); ++it)
            finalCommon = finalCommon || (it.value() && it.key().second > 1);
        entries.append({QStringLiteral("First common survival site"),
                        {firstCommonSite(common, 0, siteCount, allSiteNames)}});
        entries.append({QStringLiteral("First common capture site"),
                        {firstCommonSite(common, 1, siteCount, allSiteNames)}});
        entries.append({QStringLiteral("Final product parameters"),
                        {finalCommon ? QStringLiteral("common") : QStringLiteral("unique")}});
    }
    return entries;
}

} // namespace

void SorelReport::writeConfiguration(QTextCursor* cursor, bool showBootstrapIterations)
{
    const int dataset = sorel::currentDatasetId();
    // Returns before touching the cursor, so the document is left as it was.
    if (dataset == -1)
        return;
    const QVector<ConfigurationEntry> entries =
        readConfiguration(dataset, reportKind(), showBootstrapIterations);

    // Rows are counted by value, not by entry: entries with 1, 3 and 0 values need 4 rows. The
    // dataset entry has one value, so the sum is at least 1 and insertTable() returns a table.
    int rows = 0;
    for (const ConfigurationEntry& entry : entries)
        rows += entry.values.size();
    QTextTable* table = cursor->insertTable(rows, 2, tableFormat);
    // Padding is set before the merges below, while each row still has a label cell of its own.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 2; ++c)
            table->cellAt(r, c).setFormat(paddedCellFormat);
    int row = 0;
    for (const ConfigurationEntry& entry : entries) {
        // An entry without values has no row reserved; writing its label would put it into the
        // next entry's first row.
        if (entry.values.isEmpty())
            continue;
        writeCell(table, row, 0, entry.label, boldCellFormat);
        // row is still the entry's first row here, so three values starting at row 4 merge the
        // label cells of rows 4 to 6. A single value needs no merge.
        if (entry.values.size() > 1)
            table->mergeCells(row, 0, entry.values.size(), 1);
        // Advances row once per value, which leaves it at the first row of the next entry.
        for (const QString& value : entry.values)
            writeCell(table, row++, 1, value, cellFormat);
    }
    // Leaves the table so that whatever the caller writes next follows it instead of landing in a
    // cell.
    cursor->movePosition(QTextCursor::End);
}
