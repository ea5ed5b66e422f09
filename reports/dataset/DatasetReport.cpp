#include "reports/dataset/DatasetReport.h"

#include "framework/db/DbModel.h"
#include "framework/db/TableData.h"
#include "reports/config/AttributeGroupChoice.h"
#include "studydb/queries/DatasetsController.h"
#include "studydb/queries/GroupsController.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/ReleasesController.h"
#include "studydb/queries/SitesController.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/queries/TagsController.h"
#include "studydb/schema/BinModel.h"
#include "studydb/schema/DetModel.h"
#include "studydb/schema/SiteModel.h"
#include "studydb/schema/TagModel.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyDesign.h"

#include <QTextCursor>
#include <QTextTable>

DatasetReport::DatasetReport(zor::ThreadRunner* runner) : SorelReport(6, runner)
{
}

QMap<int, int> firstSiteDetectionCounts(int dataset)
{
    using namespace sorel;
    const StudyTables tables{DetsTable, SitesTable, TagsTable, BinsTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* dets = tables.model(DetsTable);
    const zor::DbModel* sites = tables.model(SitesTable);
    const zor::DbModel* tags = tables.model(TagsTable);
    const zor::DbModel* bins = tables.model(BinsTable);
    const std::string releaseId = bins->qualifiedColumnName(BinModel::ReleaseIdColumn);
    zor::TableData data(
        tables.db(),
        "SELECT " + releaseId + ", COUNT(*) AS count FROM " + dets->tableName() + " JOIN " +
            sites->tableName() + " ON " + dets->qualifiedColumnName(DetModel::SiteIdColumn) +
            " = " + sites->qualifiedColumnName(SiteModel::IdColumn) + " JOIN " + tags->tableName() +
            " ON " + dets->qualifiedColumnName(DetModel::TagIdColumn) + " = " +
            tags->qualifiedColumnName(TagModel::IdColumn) + " JOIN " + bins->tableName() + " ON " +
            tags->qualifiedColumnName(TagModel::BinIdColumn) + " = " +
            bins->qualifiedColumnName(BinModel::IdColumn) + " WHERE " +
            sites->qualifiedColumnName(SiteModel::SequenceColumn) + " = 1 AND " +
            dets->qualifiedColumnName(DetModel::HistColumn) + " = 1 AND " +
            dets->qualifiedColumnName(DetModel::DatasetIdColumn) + " = " + sqlInt(dataset) +
            " AND " + tags->qualifiedColumnName(TagModel::ActiveColumn) + " = 1 GROUP BY " +
            releaseId);
    QMap<int, int> counts;
    for (int row = 0; row < data.rows(); ++row)
        counts.insert(data.intValue(row, 0), data.intValue(row, 1));
    return counts;
}

void DatasetReport::writeDocument()
{
    QTextCursor cursor(document());
    SorelSettings* settings = SorelSettings::instance();
    cursor.setBlockFormat(paragraphFormat);
    cursor.insertText(QStringLiteral("Capture History Data"), titleFormat);
    const bool virtualRelease = settings->value(sorel::UsingVirtualReleaseKey).toBool();
    const int dataset = settings->value(sorel::CurrentDatsetKey).toInt();
    if (dataset == -1) {
        QTextBlockFormat none = paragraphFormat;
        none.setLeftMargin(20);
        cursor.insertBlock(none);
        cursor.insertText(QStringLiteral("None loaded"), textFormat);
        return;
    }
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Dataset: "), headingFormat);
    cursor.insertText(DatasetsController().name(dataset), textFormat);

    const sorel::AttributeGroupChoice attributeGroups = sorel::AttributeGroupChoice::read(dataset);
    if (attributeGroups.namesGroups()) {
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("Attribute Group: "), headingFormat);
        cursor.insertText(attributeGroups.text(), textFormat);
    }

    // Releases with their active tags.
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Releases:"), headingFormat);
    const QMap<int, QString> releaseNames = ReleasesController().releaseNameMap(dataset);
    const QMap<int, int> activeTags = TagsController().activeTagCounts(dataset);
    const QVector<int> releaseIds = ReleasesController().releaseIds(dataset);
    QTextTable* releases = cursor.insertTable(releaseIds.size() + 1, 2, tableFormat);
    setCellBlockFormat(releases, centerHeaderBlockFormat, 0, 0, 1, 2);
    writeCell(releases, 0, 0, QStringLiteral("Release"), boldCellFormat);
    writeCell(releases, 0, 1, QStringLiteral("Count"), boldCellFormat);
    for (int r = 1; r <= releaseIds.size(); ++r) {
        const int id = releaseIds[r - 1];
        releases->cellAt(r, 0).setFormat(paddedCellFormat);
        writeCell(releases, r, 0, releaseNames.value(id));
        writeCell(releases, r, 1, QString::number(activeTags.value(id, 0)));
    }
    cursor.movePosition(QTextCursor::End);

    // Release groups of the design with their releases.
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Groups:"), headingFormat);
    GroupsReleasesController groupsReleases;
    const QVector<int> designGroups = GroupsController().designGroups();
    int groupRows = 0;
    for (int group : designGroups)
        if (isReleaseRoleUsed(group, virtualRelease))
            groupRows += std::max(1, groupsReleases.releaseIds(dataset, group).size());
    const QMap<int, QString> groupNames = GroupsController::groupNames();
    const QMap<int, int> firstSiteCounts = firstSiteDetectionCounts(dataset);
    QTextTable* groups = cursor.insertTable(groupRows + 1, 3, tableFormat);
    writeCell(groups, 0, 0, QStringLiteral("Group"), boldCellFormat);
    writeCell(groups, 0, 1, QStringLiteral("Release"), boldCellFormat);
    writeCell(groups, 0, 2, QStringLiteral("Count"), boldCellFormat);
    int row = 1;
    for (int group : designGroups) {
        if (!isReleaseRoleUsed(group, virtualRelease) || row >= groups->rows())
            continue;
        const QVector<int> ids = groupsReleases.releaseIds(dataset, group);
        groups->cellAt(row, 0).setFormat(paddedCellFormat);
        writeCell(groups, row, 0, groupNames.value(group), boldCellFormat);
        if (ids.size() > 1)
            groups->mergeCells(row, 0, ids.size(), 1);
        if (ids.isEmpty()) {
            groups->cellAt(row, 1).setFormat(paddedCellFormat);
            writeCell(groups, row, 1, QStringLiteral("No releases defined"), cellFormat);
            ++row;
        }
        for (int id : ids) {
            groups->cellAt(row, 1).setFormat(paddedCellFormat);
            const int count = group == 1 ? firstSiteCounts.value(id, 0) : activeTags.value(id, 0);
            writeCell(groups, row, 1, releaseNames.value(id), cellFormat);
            writeCell(groups, row, 2, QString::number(count), cellFormat);
            ++row;
        }
    }
    formatTable(groups, false);
    cursor.movePosition(QTextCursor::End);

    // Every site with its status.
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Available Detection Sites:"), headingFormat);
    SitesController sites;
    const QVector<int> siteIds = sites.siteIds(dataset);
    const QVector<int> activeSites = sites.activeSiteIds(dataset);
    const QMap<int, QString> siteNames = sites.siteNameMap(dataset);
    QTextTable* table = cursor.insertTable(siteIds.size() + 1, 3, tableFormat);
    formatTable(table, false);
    writeCell(table, 0, 1, QStringLiteral("Site"), boldCellFormat);
    writeCell(table, 0, 2, QStringLiteral("Status"), boldCellFormat);
    QTextCharFormat grey = cellFormat;
    grey.setFontItalic(true);
    grey.setForeground(QBrush(QColor(QStringLiteral("#999999")), Qt::SolidPattern));
    QTextCharFormat italic = cellFormat;
    italic.setFontItalic(true);
    QTextCharFormat red = cellFormat;
    red.setForeground(QBrush(QColor(QStringLiteral("#ff0000")), Qt::SolidPattern));
    for (int i = 0; i < siteIds.size(); ++i) {
        const bool active = activeSites.contains(siteIds[i]);
        table->cellAt(i + 1, 0).setFormat(paddedCellFormat);
        table->cellAt(i + 1, 1).setFormat(paddedCellFormat);
        writeCell(table, i + 1, 0, QStringLiteral("D%1").arg(virtualRelease ? i : i + 1),
                  boldCellFormat);
        writeCell(table, i + 1, 1, siteNames.value(siteIds[i]), active ? cellFormat : grey);
        const bool virtualNow = settings->value(sorel::UsingVirtualReleaseKey).toBool();
        if (virtualNow && i == 0)
            writeCell(table, i + 1, 2, QStringLiteral("Virtual Site"), red);
        else if (i < minimumSiteCount(virtualNow))
            writeCell(table, i + 1, 2, QStringLiteral("Required"), cellFormat);
        else if (active)
            writeCell(table, i + 1, 2, QStringLiteral("Selected"), italic);
        else
            writeCell(table, i + 1, 2, QStringLiteral("Not Selected"), grey);
    }
    cursor.movePosition(QTextCursor::End);
}
