/*
 * Runs a report against a loaded study and reads its output back for checking. The fixture clears
 * leftover settings and registers the reports, loadDesign loads a study and runs the first stages,
 * and runReport returns the HTML split into text lines and tables. Further stages a report needs
 * must be run before runReport.
 */
#include "ReportTest.h"

#include "reports/SorelReport.h"
#include "reports/registry/RegisterReports.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>

// The tables found are kept as plain pointers into document_, which owns them, so they are valid
// only as long as it lives.
ReportReading::ReportReading(const QString& html) : document_(std::make_unique<QTextDocument>())
{
    document_->setHtml(html);
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        QTextTable* table = cursor.currentTable();
        if (table) {
            // Each cell brings at least one block of its own, so a table is added only when it
            // differs from the last one added.
            if (tables_.empty() || tables_.back() != table)
                tables_.push_back(table);
            continue;
        }
        lines_.append(block.text());
    }
}

// Gives an empty string for a position outside the tables, which a caller cannot tell from an
// empty cell.
QString ReportReading::cell(int table, int row, int column) const
{
    if (table < 0 || table >= tableCount())
        return QString();
    QTextTable* t = tables_[table];
    if (row < 0 || column < 0 || row >= t->rows() || column >= t->columns())
        return QString();
    const QTextTableCell c = t->cellAt(row, column);
    // Selects the whole cell. Qt parts several paragraphs in such a text with U+2029, not with a
    // newline.
    QTextCursor cursor = c.firstCursorPosition();
    cursor.setPosition(c.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

int ReportReading::rowOf(int table, const QString& label) const
{
    if (table < 0 || table >= tableCount())
        return -1;
    for (int row = 0; row < tables_[table]->rows(); ++row)
        if (cell(table, row, 0) == label)
            return row;
    return -1;
}

int ReportReading::tableWith(int row, int column, const QString& text) const
{
    for (int t = 0; t < tableCount(); ++t)
        if (cell(t, row, column) == text)
            return t;
    return -1;
}

void ReportTest::SetUp()
{
    EstimationTest::SetUp();
    // The per-user keys the reports read outlive a test's database; start each test without.
    for (int key : {sorel::CommonParamsKey, sorel::ConstrainCaptureParamsKey,
                    sorel::ConstrainSurvivalParamsKey, sorel::SelectedAttributeGroupsKey,
                    sorel::TagLifeCurveKey, sorel::TagLifeTruncationKey})
        SorelSettings::instance()->remove(key);
    sorel::registerReports();
    manager_ = std::make_unique<sorel::DataMgr>(&runner_);
}

int ReportTest::loadDesign(int studyType, bool usingVirtualRelease)
{
    // Indexed by the study type, which must therefore be 0, 1 or 2.
    static const char* files[] = {"single_per_tag.csv", "paired_per_tag.csv", "triple_per_tag.csv"};
    const int dataset =
        loadStudy(QString::fromLatin1(files[studyType]), studyType, usingVirtualRelease);
    SorelSettings::instance()->setValue(sorel::CurrentDatsetKey, dataset);
    manager_->setDataset(dataset);
    runStages(sorel::DataMgr::DatasetDependencies);
    return dataset;
}

void ReportTest::runStages(int flags)
{
    manager_->start(flags);
    // Waits two minutes at most; a stage that takes longer fails the test.
    EXPECT_TRUE(manager_->wait(120000));
    // No event loop runs here, so events the worker posted to this thread are delivered by hand.
    QCoreApplication::sendPostedEvents();
}

ReportReading ReportTest::runReport(SorelReport& report)
{
    report.setDataMgr(manager_.get());
    // Called directly, not through a runner, so the HTML is complete on return.
    report.run();
    return ReportReading(report.html());
}
