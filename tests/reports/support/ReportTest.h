#pragma once

#include "../../estimation/support/EstimationTest.h"

#include "estimation/jobs/DataMgr.h"
#include "framework/jobs/ThreadRunner.h"

#include <QString>
#include <QStringList>
#include <QTextDocument>

#include <memory>
#include <vector>

class SorelReport;
class QTextTable;

// A report's HTML read back into a document: its tables, their cell texts and the text lines
// outside tables.
class ReportReading {
public:
    explicit ReportReading(const QString& html);

    int tableCount() const { return static_cast<int>(tables_.size()); }
    QTextTable* table(int index) const { return tables_.at(index); }
    // The plain text of a cell; empty outside the table.
    QString cell(int table, int row, int column) const;
    // The row of the table whose column 0 reads label; -1 when none.
    int rowOf(int table, const QString& label) const;
    // The first table whose cell (row, column) reads text; -1 when none.
    int tableWith(int row, int column, const QString& text) const;
    // The text blocks outside tables, in order.
    const QStringList& lines() const { return lines_; }
    bool hasLine(const QString& line) const { return lines_.contains(line); }
    QString plainText() const { return document_->toPlainText(); }

private:
    std::unique_ptr<QTextDocument> document_;
    std::vector<QTextTable*> tables_;
    QStringList lines_;
};

// A fixture study of one design (the estimation fixtures) with the data manager's first stage
// run on it, the current dataset set, and the report registry's kinds registered.
class ReportTest : public EstimationTest {
protected:
    void SetUp() override;

    // Loads the design's fixture (0 single_per_tag, 1 paired_per_tag, 2 triple_per_tag), makes
    // it the current dataset and runs the statistics and CJS stage; returns the dataset id.
    int loadDesign(int studyType, bool usingVirtualRelease = false);
    // Runs the data manager's stages of the flags and waits for the run's end.
    void runStages(int flags);
    // Hands the data manager to the report, runs it on this thread and reads it back.
    ReportReading runReport(SorelReport& report);

    zor::ThreadRunner runner_;
    std::unique_ptr<sorel::DataMgr> manager_;
};
