/*
 * Prints the current dataset: a title, its name, an attribute group if one is named, then tables
 * of releases, release groups and detection sites. writeDocument() takes the dataset id and the
 * virtual-release switch, lets Contents::read() gather the rest into one snapshot, and passes that
 * to the three table writers. In the snapshot the id lists fix the order of the rows, while the
 * maps keyed by id supply names and counts. The writers share one cursor, and each leaves it at
 * the end of the document, where the next one starts.
 */
#include "reports/dataset/DatasetReport.h"

#include "reports/config/AttributeGroupChoice.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/queries/DatasetsController.h"
#include "studydb/queries/GroupsController.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/ReleasesController.h"
#include "studydb/queries/SitesController.h"
#include "studydb/queries/TagsController.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyDesign.h"

#include <QTextCursor>
#include <QTextTable>
#include <QVector>

// What the report prints about the current dataset.
struct DatasetReport::Contents {
    // A release group the design uses, with the dataset's releases in it.
    struct Group {
        // Role code of the group, the key into groupNames; code 1 also changes which count is
        // printed.
        int code = 0;
        QVector<int> releaseIds;
    };

    static Contents read(int dataset, bool virtualRelease);
    // The rows of the "Groups:" table below its header: one per release, one for a group
    // without releases.
    int groupRows() const;

    bool virtualRelease = false;
    QString datasetName;
    sorel::AttributeGroupChoice attributeGroups;
    QVector<int> releaseIds;
    QMap<int, QString> releaseNames;
    // Active tags by release id; a release without an entry is printed as 0.
    QMap<int, int> activeTags;
    QMap<int, QString> groupNames;
    QVector<Group> groups;
    QMap<int, int> firstSiteCounts;
    QVector<int> siteIds;
    // Used only to test whether a site of siteIds is active; the site rows follow siteIds.
    QVector<int> activeSiteIds;
    QMap<int, QString> siteNames;
};

// Runs the queries for one dataset and returns the results by value, so the writers see one
// consistent set of lists even though the text is built in several steps.
DatasetReport::Contents DatasetReport::Contents::read(int dataset, bool virtualRelease)
{
    Contents contents;
    contents.virtualRelease = virtualRelease;
    contents.datasetName = DatasetsController().name(dataset);
    contents.attributeGroups = sorel::AttributeGroupChoice::read(dataset);
    ReleasesController releases;
    contents.releaseIds = releases.releaseIds(dataset);
    contents.releaseNames = releases.releaseNameMap(dataset);
    contents.activeTags = TagsController().activeTagCounts(dataset);
    contents.groupNames = GroupsController::groupNames();
    GroupsReleasesController groupsReleases;
    // Roles the design does not use with this virtual-release setting are left out. A used role
    // without releases stays in, with an empty list, and gets a row saying so.
    for (int group : GroupsController().designGroups())
        if (isReleaseRoleUsed(group, virtualRelease))
            contents.groups.append({group, groupsReleases.releaseIds(dataset, group)});
    contents.firstSiteCounts = firstSiteDetectionCounts(dataset);
    SitesController sites;
    contents.siteIds = sites.siteIds(dataset);
    contents.activeSiteIds = sites.activeSiteIds(dataset);
    contents.siteNames = sites.siteNameMap(dataset);
    return contents;
}

// Must agree with the rows writeGroups() fills, since the table is created at its final size.
// Groups with 3, 0 and 2 releases need 3 + 1 + 2 = 6 rows.
int DatasetReport::Contents::groupRows() const
{
    int rows = 0;
    for (const Group& group : groups)
        rows += std::max(1, group.releaseIds.size());
    return rows;
}

DatasetReport::DatasetReport(zor::ThreadRunner* runner)
    : SorelReport(sorel::DatasetReportKind, runner)
{
}

QMap<int, int> firstSiteDetectionCounts(int dataset)
{
    return TagsController().firstSiteDetectionCounts(dataset);
}

void DatasetReport::writeDocument()
{
    QTextCursor cursor(document());
    SorelSettings* settings = SorelSettings::instance();
    cursor.setBlockFormat(paragraphFormat);
    cursor.insertText(QStringLiteral("Capture History Data"), titleFormat);
    const bool virtualRelease = settings->value(sorel::UsingVirtualReleaseKey).toBool();
    const int dataset = sorel::currentDatasetId();
    // Id -1 means that no dataset is loaded. The report then ends here, before any dataset query;
    // the indent is set on a copy, so paragraphFormat keeps its own margin.
    if (dataset == -1) {
        QTextBlockFormat none = paragraphFormat;
        none.setLeftMargin(20);
        cursor.insertBlock(none);
        cursor.insertText(QStringLiteral("None loaded"), textFormat);
        return;
    }
    // Everything is read before the first table is begun, and the three writers below get the same
    // snapshot.
    const Contents contents = Contents::read(dataset, virtualRelease);

    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Dataset: "), headingFormat);
    cursor.insertText(contents.datasetName, textFormat);
    if (contents.attributeGroups.namesGroups()) {
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("Attribute Group: "), headingFormat);
        cursor.insertText(contents.attributeGroups.text(), textFormat);
    }
    writeReleases(cursor, contents);
    writeGroups(cursor, contents);
    writeSites(cursor, contents);
}

// Releases with their active tags.
void DatasetReport::writeReleases(QTextCursor& cursor, const Contents& contents)
{
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Releases:"), headingFormat);
    const QVector<int>& releaseIds = contents.releaseIds;
    // Row 0 is the header, so release r - 1 of the list is in row r. A dataset without releases
    // gives a table with the header alone.
    QTextTable* releases = cursor.insertTable(releaseIds.size() + 1, 2, tableFormat);
    setCellBlockFormat(releases, centerHeaderBlockFormat, 0, 0, 1, 2);
    writeCell(releases, 0, 0, QStringLiteral("Release"), boldCellFormat);
    writeCell(releases, 0, 1, QStringLiteral("Count"), boldCellFormat);
    for (int r = 1; r <= releaseIds.size(); ++r) {
        const int id = releaseIds[r - 1];
        releases->cellAt(r, 0).setFormat(paddedCellFormat);
        writeCell(releases, r, 0, contents.releaseNames.value(id));
        writeCell(releases, r, 1, QString::number(contents.activeTags.value(id, 0)));
    }
    // insertTable() leaves the cursor in the first cell; without this move the next heading would
    // be written inside the table.
    cursor.movePosition(QTextCursor::End);
}

// Release groups of the design with their releases; V1 releases count their active tags seen
// at the first site, the others all their active tags.
void DatasetReport::writeGroups(QTextCursor& cursor, const Contents& contents)
{
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Groups:"), headingFormat);
    QTextTable* groups = cursor.insertTable(contents.groupRows() + 1, 3, tableFormat);
    writeCell(groups, 0, 0, QStringLiteral("Group"), boldCellFormat);
    writeCell(groups, 0, 1, QStringLiteral("Release"), boldCellFormat);
    writeCell(groups, 0, 2, QStringLiteral("Count"), boldCellFormat);
    // The next free row. It advances once per release, or once for an empty group, so at the end
    // it has passed exactly groupRows() rows below the header.
    int row = 1;
    for (const Contents::Group& group : contents.groups) {
        const QVector<int>& ids = group.releaseIds;
        groups->cellAt(row, 0).setFormat(paddedCellFormat);
        writeCell(groups, row, 0, contents.groupNames.value(group.code), boldCellFormat);
        // The group's name is in the first of its rows, and that cell is stretched down over the
        // others. With 3 releases starting at row 2, column 0 of rows 2 to 4 becomes one cell.
        if (ids.size() > 1)
            groups->mergeCells(row, 0, ids.size(), 1);
        // An empty group uses up its one row here, with the count cell left blank; the release
        // loop below then does nothing.
        if (ids.isEmpty()) {
            groups->cellAt(row, 1).setFormat(paddedCellFormat);
            writeCell(groups, row, 1, QStringLiteral("No releases defined"), cellFormat);
            ++row;
        }
        for (int id : ids) {
            groups->cellAt(row, 1).setFormat(paddedCellFormat);
            // The same release can show different numbers in the two tables: with 50 active tags,
            // 42 of them detected at the first site, it prints 50 under "Releases:" but 42 here if
            // its group has code 1.
            const int count = group.code == 1 ? contents.firstSiteCounts.value(id, 0)
                                              : contents.activeTags.value(id, 0);
            writeCell(groups, row, 1, contents.releaseNames.value(id), cellFormat);
            writeCell(groups, row, 2, QString::number(count), cellFormat);
            ++row;
        }
    }
    formatTable(groups, false);
    cursor.movePosition(QTextCursor::End);
}

// Every site with its status.
void DatasetReport::writeSites(QTextCursor& cursor, const Contents& contents)
{
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Available Detection Sites:"), headingFormat);
    const QVector<int>& siteIds = contents.siteIds;
    const bool virtualRelease = contents.virtualRelease;
    // One row per site of the dataset, active or not, below a header whose first cell stays empty.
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
        // Activity decides the colour of the name here, and the status text only for sites past
        // the required ones.
        const bool active = contents.activeSiteIds.contains(siteIds[i]);
        table->cellAt(i + 1, 0).setFormat(paddedCellFormat);
        table->cellAt(i + 1, 1).setFormat(paddedCellFormat);
        // With a virtual release the numbering starts at D0, so the first real site is still D1;
        // otherwise the first site is D1.
        writeCell(table, i + 1, 0, QStringLiteral("D%1").arg(virtualRelease ? i : i + 1),
                  boldCellFormat);
        writeCell(table, i + 1, 1, contents.siteNames.value(siteIds[i]),
                  active ? cellFormat : grey);
        // The order of the tests matters. The virtual site is also below the minimum count and
        // would read "Required" if that test came first, and a required site shows "Required"
        // whether or not it is active.
        if (virtualRelease && i == 0)
            writeCell(table, i + 1, 2, QStringLiteral("Virtual Site"), red);
        else if (i < minimumSiteCount(virtualRelease))
            writeCell(table, i + 1, 2, QStringLiteral("Required"), cellFormat);
        else if (active)
            writeCell(table, i + 1, 2, QStringLiteral("Selected"), italic);
        else
            writeCell(table, i + 1, 2, QStringLiteral("Not Selected"), grey);
    }
    cursor.movePosition(QTextCursor::End);
}
