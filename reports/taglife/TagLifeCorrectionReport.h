#pragma once

#include "reports/SorelReport.h"

#include <functional>
#include <map>
#include <memory>

class QTextTable;

namespace sorel {
class SurvivalFunction;
class TagLifeCorrectionI;
} // namespace sorel

// The tag-life correction report (TagLifeReportKind): the correction factor of every release, bin
// and site with its standard error, notes, and a summary of each fitted tag-life curve. Until a
// correction is ready it writes the text of its state instead. What it prints from the
// settings and the study database is read before it writes.
class TagLifeCorrectionReport : public SorelReport {
    Q_OBJECT
public:
    enum CorrectionState { None = 0, FunctionChanged = 1, Updating = 2, Ready = 3 };

    explicit TagLifeCorrectionReport(zor::ThreadRunner* runner);
    ~TagLifeCorrectionReport() override;

    void setState(int state) { state_ = state; }
    int state() const { return state_; }

    // Without a correction: state None. Otherwise copies of the fitted curves and state Ready.
    // The correction itself is looked up in the data manager whenever the report writes, so a
    // correction the data manager has deleted since (new curves delete it) is never read: the
    // report then says it is invalid.
    void setDataMgr(sorel::DataMgr* dataMgr) override;
    // The same with the inputs given: the correction (null: state None; not owned, it must
    // outlive the runs) and the curves, copied.
    void setInputs(const sorel::TagLifeCorrectionI* correction,
                   const std::map<int, std::unique_ptr<sorel::SurvivalFunction>>& functions);

protected:
    void writeDocument() override;

private:
    struct Layout;
    void writeCorrectionTables(QTextCursor& cursor, const Layout& layout);
    void writeTableHeader(QTextTable* table, int siteCount, bool virtualRelease);
    // The rows of the layout's group from firstRow; returns the next free row.
    int writeGroupRows(QTextTable* table, int firstRow, const Layout& layout, int groupIndex);
    void writeFitSummary(QTextCursor& cursor, const Layout& layout, int id);

    void copyCurves(const std::map<int, std::unique_ptr<sorel::SurvivalFunction>>& functions);

    int state_ = None;
    // The correction of the current run (set while writing) and where it is looked up.
    const sorel::TagLifeCorrectionI* correction_ = nullptr;
    std::function<const sorel::TagLifeCorrectionI*()> correctionSource_;
    std::map<int, std::unique_ptr<sorel::SurvivalFunction>> survivalFunctions_;
    bool emptyBin_ = false;
};
