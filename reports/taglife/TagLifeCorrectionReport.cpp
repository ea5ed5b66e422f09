/*
 * Writes the tag-life correction report: a site key, a table of correction factors by group,
 * release, bin and site, footnotes, and a summary of each fitted curve. The inputs must be set
 * first; they fix the state, the way to reach the correction and private copies of the curves.
 * Each write fetches the correction afresh, gathers settings and database names into a Layout and
 * prints from that, or prints a single message when there is nothing to tabulate. Writing the rows
 * also records whether an empty bin was met, which decides a footnote later on.
 */
#include "reports/taglife/TagLifeCorrectionReport.h"

#include "estimation/jobs/DataMgr.h"
#include "estimation/taglife/SurvivalFunction.h"
#include "estimation/taglife/TagLifeCorrectionI.h"
#include "reports/registry/OutputKinds.h"
#include "reports/taglife/TagLifeNames.h"
#include "studydb/queries/BinsController.h"
#include "studydb/queries/GroupsController.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/ReleasesController.h"
#include "studydb/queries/SitesController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/queries/TagsController.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QPointer>
#include <QTextCursor>
#include <QTextTable>
#include <QVector>

#include <cmath>

namespace {

// 'g' with 6 significant digits, as the fit summary prints its numbers.
const sorel::EstimateTextRule GeneralRule{'g', 6, 6, true, QString()};

QString general(double value)
{
    return sorel::formatEstimate(value, GeneralRule);
}

// The correction's site of column j, by design and group.
int correctionSite(int studyType, int group, int j)
{
    // In design 0, column 0 is site 0 for group 1 and site 1 for other groups. In design 2, groups
    // 3 and 4 step back by one, so column 2 is site 1; their column 0 would give -1, but
    // writeGroupRows prints dashes for the first two columns and never asks.
    switch (studyType) {
    case 0:
        return group == 1 ? j : j + 1;
    case 1:
        return j + 1;
    case 2:
        return group == 3 || group == 4 ? j - 1 : j;
    default:
        return j;
    }
}

} // namespace

// What the correction tables, their notes and the fit summaries print from the settings and the
// study database: the active sites, the design groups with their releases and bins, and the
// tag-life datasets of the fitted curves.
struct TagLifeCorrectionReport::Layout {
    struct Bin {
        QString name;
        // The bin holds no active tag.
        bool empty = false;
    };
    struct Release {
        // The release's position among the design releases, as the correction numbers them.
        int index = -1;
        QString name;
        // A bin's position in this list, not its database id, is what the correction is asked for.
        QVector<Bin> bins;
    };
    // One block of the correction table; the code also selects the site shift in correctionSite.
    struct Group {
        int code = 0;
        QString name;
        // The group's releases that have bins.
        QVector<Release> releases;
        int binCount() const;
    };
    struct Fit {
        QString datasetName;
        QString curveName;
    };

    // Pass the curves that will be summarised: writeFitSummary expects an entry in fits for each
    // of them.
    static Layout read(const std::map<int, std::unique_ptr<sorel::SurvivalFunction>>& functions);

    int studyType = 0;
    bool virtualRelease = false;
    int siteCount = 0;
    // The names of all of the dataset's sites, in id order.
    QStringList siteNames;
    // The bins of the design releases: the rows of the correction table below its header.
    int binCount = 0;
    QVector<Group> groups;
    // By tag-life dataset id, for each fitted curve.
    std::map<int, Fit> fits;
    int bootstrapIterationsUsed = 0;
};

// Gives the number of table rows the group fills, for example 5 for releases with 2 and 3 bins.
int TagLifeCorrectionReport::Layout::Group::binCount() const
{
    int count = 0;
    for (const Release& release : releases)
        count += release.bins.size();
    return count;
}

TagLifeCorrectionReport::Layout TagLifeCorrectionReport::Layout::read(
    const std::map<int, std::unique_ptr<sorel::SurvivalFunction>>& functions)
{
    Layout layout;
    SorelSettings* settings = SorelSettings::instance();
    const int dataset = sorel::currentDatasetId();
    layout.studyType = settings->value(sorel::StudyTypeKey).toInt();
    layout.virtualRelease = settings->value(sorel::UsingVirtualReleaseKey).toBool();
    SitesController sites;
    layout.siteCount = sites.activeSiteIds(dataset).size();
    layout.siteNames = sites.siteNames(dataset);
    GroupsReleasesController groupsReleases;
    const QVector<int> designReleases = groupsReleases.designReleaseIds(dataset);
    BinsController bins;
    // The row total is counted from the design releases, not from the groups read below, which is
    // why writeGroupRows checks that a group still fits.
    for (int release : designReleases)
        layout.binCount += bins.binIds(release).size();
    const QVector<int> activeBins = TagsController().activeBinIds(dataset);
    const QMap<int, QString> releaseNames = ReleasesController().releaseNameMap(dataset);
    const QMap<int, QString> groupNames = GroupsController::groupNames();
    for (int code : GroupsController().designGroups()) {
        Group group{code, groupNames.value(code), {}};
        for (int id : groupsReleases.releaseIds(dataset, code)) {
            // indexOf gives the release's place in the design list, or -1 if it is not there; the
            // correction is addressed by this place.
            Release release{designReleases.indexOf(id), releaseNames.value(id), {}};
            const QMap<int, QString> binNames = bins.binNames(id);
            for (int bin : bins.binIds(id))
                release.bins.append({binNames.value(bin), !activeBins.contains(bin)});
            // A release without bins has no row of its own, and its name would land on the row of
            // the next release.
            if (!release.bins.isEmpty())
                group.releases.append(release);
        }
        layout.groups.append(group);
    }
    TagLifeDatasetsController tagLifeDatasets;
    for (const auto& entry : functions)
        layout.fits[entry.first] = {sorel::tagLifeDatasetName(tagLifeDatasets, entry.first),
                                    tagLifeDatasets.curveName(entry.first)};
    layout.bootstrapIterationsUsed =
        settings->value(sorel::TagLifeBootstrapIterationsUsedKey).toInt();
    return layout;
}

TagLifeCorrectionReport::TagLifeCorrectionReport(zor::ThreadRunner* runner)
    : SorelReport(sorel::TagLifeReportKind, runner)
{
}

// Defined here, where SurvivalFunction is a complete type, because destroying the owned curves
// needs its definition.
TagLifeCorrectionReport::~TagLifeCorrectionReport() = default;

// Without a correction only the state changes; the earlier source and curves stay but are not
// printed while the state is None.
void TagLifeCorrectionReport::setDataMgr(sorel::DataMgr* dataMgr)
{
    if (!dataMgr || !dataMgr->correction()) {
        state_ = None;
        return;
    }
    // The guarded pointer turns null when the manager is destroyed, so a later write prints the
    // invalid-correction message instead of following a dangling pointer. The correction is looked
    // up again at each write, so one replaced in the manager is picked up, while the curves stay
    // as copied here.
    const QPointer<sorel::DataMgr> source(dataMgr);
    correctionSource_ = [source]() -> const sorel::TagLifeCorrectionI* {
        return source ? source->correction() : nullptr;
    };
    copyCurves(dataMgr->survivalFunctions());
    state_ = Ready;
}

// The correction is kept as a plain pointer, so the caller must keep it alive for as long as the
// report may be written. The curves are cloned and may go away after the call.
void TagLifeCorrectionReport::setInputs(
    const sorel::TagLifeCorrectionI* correction,
    const std::map<int, std::unique_ptr<sorel::SurvivalFunction>>& functions)
{
    if (!correction) {
        state_ = None;
        return;
    }
    correctionSource_ = [correction] { return correction; };
    copyCurves(functions);
    state_ = Ready;
}

void TagLifeCorrectionReport::copyCurves(
    const std::map<int, std::unique_ptr<sorel::SurvivalFunction>>& functions)
{
    survivalFunctions_.clear();
    // Null curves are left out, so writeFitSummary can use every stored entry without a check.
    for (const auto& entry : functions)
        if (entry.second)
            survivalFunctions_[entry.first] = entry.second->clone();
}

void TagLifeCorrectionReport::writeDocument()
{
    // Reset for each write, or an empty bin met in an earlier one would leave its footnote in this
    // document.
    emptyBin_ = false;
    correction_ = correctionSource_ ? correctionSource_() : nullptr;
    // Settings and database are read only when tables will be printed; otherwise an empty Layout
    // stands in.
    const bool tables = state_ == Ready && correction_;
    const Layout layout = tables ? Layout::read(survivalFunctions_) : Layout();
    QTextCursor cursor(document());
    cursor.setBlockFormat(sectionBlockFormat);
    cursor.insertText(QStringLiteral("Tag Correction Report"), titleFormat);
    cursor.insertBlock(paragraphFormat);
    // The state is tested before the pointer, so a missing, outdated or updating correction gets
    // its own message. The invalid message is left for a source that was set but now gives null.
    if (state_ == None)
        cursor.insertText(QStringLiteral("No tag life correction found. Select Calculate Tag "
                                         "Correction Table from the navigation to calculate."),
                          errorFormat);
    else if (state_ == FunctionChanged)
        cursor.insertText(QStringLiteral("Tag life function has changed. You must recalculate the "
                                         "tag correction table."),
                          errorFormat);
    else if (state_ == Updating)
        cursor.insertText(QStringLiteral("Tag life correction data updating. Table will refesh "
                                         "when update is complete."),
                          errorFormat);
    else if (!correction_)
        cursor.insertText(QStringLiteral("Invalid tag life correction."), errorFormat);
    else if (tables)
        writeCorrectionTables(cursor, layout);
}

void TagLifeCorrectionReport::writeCorrectionTables(QTextCursor& cursor, const Layout& layout)
{
    cursor.setBlockFormat(paragraphFormat);
    const int siteCount = layout.siteCount;
    cursor.insertText(QStringLiteral("Detection Site Key:"), headingFormat);
    const bool virtualRelease = layout.virtualRelease;
    // Qt cannot insert a table with zero rows, so the key is left out when no site is active.
    if (siteCount > 0) {
        QTextTable* key = cursor.insertTable(siteCount, 2, plainTableFormat);
        for (int i = 0; i < siteCount; ++i) {
            // With a virtual release the numbering starts at zero: three sites are D0, D1 and D2,
            // otherwise D1, D2 and D3. The table header uses the same rule.
            writeCell(key, i, 0, QStringLiteral("D%1: ").arg(virtualRelease ? i : i + 1),
                      boldFormat);
            writeCell(key, i, 1, layout.siteNames.value(i), textFormat);
        }
    }
    // insertTable leaves the cursor in the first cell; without this move the following text would
    // go into the key table.
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock(paragraphFormat);

    // Two header rows come above the bins, and the group, site and lot columns before the sites: 5
    // bins and 4 sites make a table of 7 rows and 7 columns.
    QTextTable* table = cursor.insertTable(layout.binCount + 2, siteCount + 3, tableFormat);
    writeTableHeader(table, siteCount, virtualRelease);
    int row = 2;
    // Each call returns the next free row, which becomes the start of the following group.
    for (int group = 0; group < layout.groups.size(); ++group)
        row = writeGroupRows(table, row, layout, group);
    cursor.movePosition(QTextCursor::End);

    if (virtualRelease) {
        cursor.insertBlock(flushBlockFormat);
        cursor.insertText(QStringLiteral("    ") + firstMark, textFormat);
        if (layout.studyType == 2) {
            cursor.insertText(QStringLiteral(" For V1 only,  probabilities are conditional on tag "
                                             "being active at D0."),
                              italicFormat);
            cursor.insertBlock(flushBlockFormat);
            cursor.insertText(QStringLiteral("    For R2 and R3, the tag-life probabilities are "
                                             "unconditional."),
                              italicFormat);
        } else {
            cursor.insertText(
                QStringLiteral(" Probabilities are conditional on tag being active at D0."),
                italicFormat);
        }
    }
    // This note follows the correction's own completeness flag, not a count of the NA cells
    // printed above.
    if (!correction_->isComplete()) {
        cursor.insertBlock(flushBlockFormat);
        cursor.insertText(QStringLiteral("   ") + secondMark, textFormat);
        cursor.insertText(QStringLiteral(" NAs indicate lack of sufficient data to estimate tag "
                                         "life corrections. ") +
                              QStringLiteral("Neither modeled nor closed form parameter estimates "
                                             "will be available."),
                          italicFormat);
    }
    // The flag is set while the rows are written, so this test has to come after the group loop.
    if (emptyBin_) {
        cursor.insertBlock(flushBlockFormat);
        cursor.insertText(QStringLiteral("  ") + thirdMark, textFormat);
        cursor.insertText(QStringLiteral(" indicates a bin with no tags for the current attribute "
                                         "group selection"),
                          italicFormat);
    }
    cursor.insertBlock(paragraphFormat);
    for (const auto& entry : survivalFunctions_)
        writeFitSummary(cursor, layout, entry.first);
}

void TagLifeCorrectionReport::writeTableHeader(QTextTable* table, int siteCount,
                                               bool virtualRelease)
{
    formatTable(table, true);
    if (siteCount > 0)
        table->mergeCells(0, 3, 1, siteCount);
    writeCell(table, 0, 3, QStringLiteral("Detection Sites"), boldCellFormat);
    // The heading spans the three columns that the second header row splits into group, site and
    // lot.
    table->mergeCells(0, 0, 1, 3);
    writeCell(table, 0, 0, QStringLiteral("Release"), boldCellFormat);
    writeCell(table, 1, 0, QStringLiteral("Group"), boldCellFormat);
    writeCell(table, 1, 1, QStringLiteral("Site"), boldCellFormat);
    writeCell(table, 1, 2, QStringLiteral("Lot"), boldCellFormat);
    for (int i = 0; i < siteCount; ++i) {
        // With a virtual release, D0 stays unmarked and later sites carry the mark, because the
        // footnote describes probabilities conditional on D0.
        const QString label =
            virtualRelease ? QStringLiteral("D%1").arg(i) + (i > 0 ? QString(firstMark) : QString())
                           : QStringLiteral("D%1").arg(i + 1);
        writeCell(table, 1, 3 + i, label, boldCellFormat);
    }
    QTextBlockFormat centred;
    centred.setLeftMargin(2);
    centred.setRightMargin(2);
    centred.setAlignment(Qt::AlignHCenter);
    QTextBlockFormat left = centred;
    left.setAlignment(Qt::AlignLeft);
    // The whole table is centred first; the calls that follow replace this for single cells, so
    // they must stay after it.
    setTableBlockFormat(table, centred);
    setCellBlockFormat(table, left, 2, 0, table->rows() - 2, 1);
    QTextTableCellFormat bottom;
    bottom.setVerticalAlignment(QTextCharFormat::AlignBottom);
    table->cellAt(1, 0).setFormat(bottom);
    table->cellAt(1, 0).firstCursorPosition().setBlockFormat(centred);
    QTextTableCellFormat top;
    top.setVerticalAlignment(QTextCharFormat::AlignTop);
    // Group rows are not merged yet at this point, so the first cell of every body row gets the
    // format.
    for (int row = 2; row < table->rows(); ++row) {
        table->cellAt(row, 0).setFormat(top);
        table->cellAt(row, 0).firstCursorPosition().setBlockFormat(centred);
    }
}

// Writes one group's block and returns the row after it. A group starting at row 2 with releases
// of 2 and 3 bins merges its name over rows 2 to 6 and the release names over rows 2 to 3 and 4 to
// 6, then returns 7.
int TagLifeCorrectionReport::writeGroupRows(QTextTable* table, int firstRow, const Layout& layout,
                                            int groupIndex)
{
    const Layout::Group& group = layout.groups[groupIndex];
    const int rows = group.binCount();
    // A group with no bins, or with more than the rows left, is skipped whole; returning the same
    // row lets the next group start there.
    if (rows == 0 || firstRow + rows > table->rows())
        return firstRow;
    if (rows > 1)
        table->mergeCells(firstRow, 0, rows, 1);
    writeCell(table, firstRow, 0, group.name, boldCellFormat);

    const int studyType = layout.studyType;
    int row = firstRow;
    for (const Layout::Release& release : group.releases) {
        const QVector<Layout::Bin>& bins = release.bins;
        if (bins.size() > 1)
            table->mergeCells(row, 1, bins.size(), 1);
        writeCell(table, row, 1, release.name, cellFormat);
        // The row moves on with each bin and is not reset between releases, so it ends just past
        // the group's block.
        for (int b = 0; b < bins.size(); ++b, ++row) {
            const bool empty = bins[b].empty;
            if (empty)
                emptyBin_ = true;
            writeCell(table, row, 2, bins[b].name + (empty ? QString(thirdMark) : QString()),
                      cellFormat);
            for (int j = 0; j < layout.siteCount; ++j) {
                QString text;
                // Dashes mean that no factor applies: the bin has no active tag, or in design 2 a
                // group other than 1 is at one of the first two columns. The correction is not
                // queried for these cells.
                if (empty || (studyType == 2 && group.code != 1 && j < 2)) {
                    text = QStringLiteral("--");
                } else {
                    const int site = correctionSite(studyType, group.code, j);
                    const double factor = correction_->correction(release.index, b, site);
                    const double variance = correction_->correctionVariance(release.index, b, site);
                    // Exactly -1.0 is treated as "no estimate", and so are NaN and infinity; other
                    // values are printed with their error.
                    if (factor == -1.0 || !std::isfinite(factor))
                        text = QStringLiteral("NA") + secondMark;
                    else
                        text = sorel::formatEstimateWithError(factor, variance, estimateTextRule());
                }
                writeCell(table, row, 3 + j, text, textFormat);
            }
        }
    }
    return row;
}

// The id must be a key of both the stored curves and the layout's fits, since at() throws
// otherwise. It is, because the fits are read from those same curves in writeDocument.
void TagLifeCorrectionReport::writeFitSummary(QTextCursor& cursor, const Layout& layout, int id)
{
    const sorel::SurvivalFunction* function = survivalFunctions_.at(id).get();
    const Layout::Fit& fitted = layout.fits.at(id);
    cursor.insertBlock(paragraphFormat);
    cursor.insertText(QStringLiteral("Tag Life Dataset: ") + fitted.datasetName, headingFormat);
    QTextTable* fit = cursor.insertTable(3, 2, plainTableFormat);
    writeCell(fit, 0, 0, QStringLiteral("Fit Curve: "), boldFormat);
    writeCell(fit, 0, 1, fitted.curveName, textFormat);
    writeCell(fit, 1, 0, QStringLiteral("Log-Likelihood: "), boldFormat);
    writeCell(fit, 1, 1, QString::number(function->logLikelihood(), 'f', estimateDecimals_),
              textFormat);
    writeCell(fit, 2, 0, QStringLiteral("Bootstrap iterations: "), boldFormat);
    writeCell(fit, 2, 1, QString::number(layout.bootstrapIterationsUsed));
    // Leaves the fit table, so that the parameters start below it and not inside its first cell.
    cursor.movePosition(QTextCursor::End);

    cursor.insertBlock(paragraphFormat);
    cursor.insertText(QStringLiteral("Parameters: "), boldFormat);
    const QStringList names = function->parameterNames();
    const QVector<double> values = function->parameters();
    const QVector<double> variances = function->parameterVariances();
    // A curve without parameters keeps the heading but gets no table, as one with zero rows cannot
    // be inserted.
    if (!values.isEmpty()) {
        QTextTable* parameters = cursor.insertTable(values.size(), 2, plainTableFormat);
        for (int i = 0; i < values.size(); ++i) {
            writeCell(parameters, i, 0, names.value(i) + QStringLiteral(": "), boldFormat);
            // The variance list may be shorter than the values: with 3 values and 2 variances, the
            // third is formatted with a variance of -1.0.
            writeCell(
                parameters, i, 1,
                sorel::formatEstimateWithError(values[i], variances.value(i, -1.0), GeneralRule),
                textFormat);
        }
    }
    cursor.movePosition(QTextCursor::End);

    // Only the first variance decides: {-1, 0.2} prints the matrix, while {0.1, -1} or an empty
    // list does not.
    if (!variances.isEmpty() && variances.first() < 0.0) {
        const zor::Matrix<double> hessian = function->covariance();
        cursor.insertBlock(paragraphFormat);
        cursor.insertText(QStringLiteral("Tag Life Parameters Hessian: "), boldFormat);
        // An empty matrix leaves the heading standing alone, since a table needs at least one row
        // and one column.
        if (hessian.rows > 0 && hessian.cols > 0) {
            QTextTable* matrix = cursor.insertTable(hessian.rows, hessian.cols, plainTableFormat);
            for (int r = 0; r < hessian.rows; ++r)
                for (int c = 0; c < hessian.cols; ++c)
                    writeCell(matrix, r, c, general(hessian(r, c)), textFormat);
        }
        cursor.movePosition(QTextCursor::End);
    }
}
