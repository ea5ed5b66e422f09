/*
 * Writes each release's capture histories as a two-column table of code and count, then the
 * configuration table. setDataMgr() has to run before writing, because it stores the pointer to
 * the design's statistics holder that writeReleases() reads; the holder is not owned here. Names
 * come from the study database and counts from the holder, and the two are matched by position
 * alone, so the order of release ids must agree with the order inside the holder.
 */
#include "reports/capthist/CaptHistReport.h"

#include "estimation/jobs/DataMgr.h"
#include "estimation/statistics/PairedReleaseStatistics.h"
#include "estimation/statistics/SingleReleaseStatistics.h"
#include "estimation/statistics/SorelStatistics.h"
#include "estimation/statistics/TripleReleaseStatistics.h"
#include "numerics/statistics/HistoryCode.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/ReleasesController.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QTextCursor>
#include <QTextTable>

CaptHistReport::CaptHistReport(zor::ThreadRunner* runner)
    : SorelReport(sorel::CaptHistReportKind, runner)
{
}

void CaptHistReport::writeCaptureHistoryTable(QTextCursor* cursor,
                                              const sorel::SorelStatistics* statistics)
{
    // An empty history map must stop here too: insertTable() returns null for zero rows, and
    // writeCell() would dereference it.
    if (!statistics || statistics->historyCount() <= 0)
        return;
    // The row count has to match the number of entries in historyMap(): with fewer rows
    // writeCell() drops the surplus histories, with more the table ends in blank rows.
    QTextTable* table = cursor->insertTable(statistics->historyCount(), 2, plainTableFormat);
    int row = 0;
    for (const auto& entry : statistics->historyMap()) {
        writeCell(table, row, 0, zor::historyToString(entry.first, false) + QStringLiteral(": "),
                  boldCellFormat);
        writeCell(table, row, 1, QString::number(entry.second), cellFormat);
        ++row;
    }
    // insertTable() leaves the cursor in the first cell. Moving it to the end of the document
    // takes it out of the table, so that the next block is not nested inside it; this works
    // because the report is only ever appended to.
    cursor->movePosition(QTextCursor::End);
}

void CaptHistReport::writeDocument()
{
    QTextCursor cursor(document());
    // The new cursor stands in the document's first block, so the title needs no insertBlock(),
    // which would leave an empty line above it.
    cursor.setBlockFormat(sectionBlockFormat);
    cursor.insertText(QStringLiteral("Capture History Report"), titleFormat);
    const int dataset = sorel::currentDatasetId();
    // -1 means that no dataset is current. Releases and configuration are both looked up by
    // dataset, so the report ends with the message.
    if (dataset == -1) {
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("No datset set."), errorFormat);
        return;
    }
    writeReleases(&cursor, dataset);
    cursor.insertBlock(sectionBlockFormat);
    cursor.insertText(QStringLiteral("Configuration:"), headingFormat);
    writeConfiguration(&cursor, false);
}

void CaptHistReport::writeTaggedRelease(QTextCursor* cursor, const QString& name,
                                        const QString& tag,
                                        const sorel::SorelStatistics* statistics)
{
    cursor->insertBlock(sectionBlockFormat);
    // The heading is written even when the statistics are null, so a release without results still
    // appears by name.
    cursor->insertText(name + tag, headingFormat);
    writeCaptureHistoryTable(cursor, statistics);
}

SingleReleaseCaptHistReport::SingleReleaseCaptHistReport(zor::ThreadRunner* runner)
    : CaptHistReport(runner)
{
}

void SingleReleaseCaptHistReport::setDataMgr(sorel::DataMgr* dataMgr)
{
    // Assigned on every call, so a null manager clears a pointer left from an earlier one.
    statistics_ = dataMgr ? dataMgr->singleStatistics() : nullptr;
}

void SingleReleaseCaptHistReport::writeReleases(QTextCursor* cursor, int datasetId)
{
    GroupsReleasesController groupsReleases;
    const QMap<int, QString> names = ReleasesController().releaseNameMap(datasetId);
    const bool virtualRelease =
        SorelSettings::instance()->value(sorel::UsingVirtualReleaseKey).toBool();
    // A release's place in this list is its index in the holder: ids 7 and 9 read release(0) and
    // release(1). An actual release is a list of one and reads release(0).
    const QVector<int> releases = virtualRelease
                                      ? groupsReleases.virtualReleaseIds(datasetId)
                                      : QVector<int>{groupsReleases.r1ReleaseId(datasetId)};
    cursor->insertBlock(sectionBlockFormat);
    for (int i = 0; i < releases.size(); ++i) {
        cursor->insertText(names.value(releases[i]));
        writeCaptureHistoryTable(cursor, statistics_ ? statistics_->release(i) : nullptr);
    }
}

PairedReleaseCaptHistReport::PairedReleaseCaptHistReport(zor::ThreadRunner* runner)
    : CaptHistReport(runner)
{
}

void PairedReleaseCaptHistReport::setDataMgr(sorel::DataMgr* dataMgr)
{
    statistics_ = dataMgr ? dataMgr->pairedStatistics() : nullptr;
}

void PairedReleaseCaptHistReport::writeReleases(QTextCursor* cursor, int datasetId)
{
    GroupsReleasesController groupsReleases;
    const QMap<int, QString> names = ReleasesController().releaseNameMap(datasetId);
    // The holder is read at fixed places, 0 for R1 and 1 for R2. An id missing from the name map
    // gives an empty name, and the heading is then the tag alone.
    writeTaggedRelease(cursor, names.value(groupsReleases.r1ReleaseId(datasetId)),
                       QStringLiteral(" (R1)"), statistics_ ? statistics_->release(0) : nullptr);
    writeTaggedRelease(cursor, names.value(groupsReleases.r2ReleaseId(datasetId)),
                       QStringLiteral(" (R2)"), statistics_ ? statistics_->release(1) : nullptr);
}

TripleReleaseCaptHistReport::TripleReleaseCaptHistReport(zor::ThreadRunner* runner)
    : CaptHistReport(runner)
{
}

void TripleReleaseCaptHistReport::setDataMgr(sorel::DataMgr* dataMgr)
{
    statistics_ = dataMgr ? dataMgr->tripleStatistics() : nullptr;
}

void TripleReleaseCaptHistReport::writeReleases(QTextCursor* cursor, int datasetId)
{
    GroupsReleasesController groupsReleases;
    const QMap<int, QString> names = ReleasesController().releaseNameMap(datasetId);
    const QVector<int> v1 = groupsReleases.virtualReleaseIds(datasetId);
    // The holder lists its V1 releases first, then R2 and R3; it answers null outside. Its own
    // count places R2 and R3 also when the stored V1 list changed after it was built; a V1
    // release the holder does not have gets no table.
    const int n = statistics_ ? statistics_->releaseCount() : v1.size();
    cursor->insertBlock(sectionBlockFormat);
    for (int i = 0; i < v1.size(); ++i) {
        cursor->insertText(names.value(v1[i]) + QStringLiteral(" (V1)"), headingFormat);
        // With three stored V1 releases and a holder built for two, index 2 is already R2 in the
        // holder; the test against n keeps its histories from appearing under a V1 name.
        writeCaptureHistoryTable(cursor, statistics_ && i < n ? statistics_->release(i) : nullptr);
    }
    // With two V1 releases in the holder n is 2, so R2 is release(2) and R3 is release(3).
    writeTaggedRelease(cursor, names.value(groupsReleases.r2ReleaseId(datasetId)),
                       QStringLiteral(" (R2)"), statistics_ ? statistics_->release(n) : nullptr);
    writeTaggedRelease(cursor, names.value(groupsReleases.r3ReleaseId(datasetId)),
                       QStringLiteral(" (R3)"),
                       statistics_ ? statistics_->release(n + 1) : nullptr);
}
