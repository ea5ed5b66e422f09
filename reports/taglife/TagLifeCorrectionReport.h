#pragma once

#include "reports/SorelReport.h"

#include <map>
#include <memory>

class QTextTable;

namespace sorel {
class SurvivalFunction;
class TagLifeCorrectionI;
} // namespace sorel

// The tag-life correction report (kind 10): the correction factor of every release, bin and
// site with its standard error, notes, and a summary of each fitted tag-life curve. Until a
// correction is ready it writes the text of its state instead.
class TagLifeCorrectionReport : public SorelReport {
    Q_OBJECT
public:
    enum CorrectionState { None = 0, FunctionChanged = 1, Updating = 2, Ready = 3 };

    explicit TagLifeCorrectionReport(zor::ThreadRunner* runner);
    ~TagLifeCorrectionReport() override;

    void setState(int state) { state_ = state; }
    int state() const { return state_; }

    // Without a correction: state None. Otherwise takes the correction and copies of the fitted
    // curves, so the report never reads curves the data manager has replaced, and state Ready.
    void setDataMgr(sorel::DataMgr* dataMgr) override;

protected:
    void writeDocument() override;

private:
    void writeCorrectionTables(QTextCursor& cursor);
    void writeTableHeader(QTextTable* table, int siteCount, bool virtualRelease);
    // The group's rows from firstRow; returns the next free row.
    int writeGroupRows(QTextTable* table, int firstRow, int group);
    void writeFitSummary(QTextCursor& cursor, int id);

    int state_ = None;
    const sorel::TagLifeCorrectionI* correction_ = nullptr;
    std::map<int, std::unique_ptr<sorel::SurvivalFunction>> survivalFunctions_;
    bool emptyBin_ = false;
};
