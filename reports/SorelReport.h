#pragma once

#include "estimation/estimates/EstimateText.h"
#include "framework/report/QtReport.h"

#include <QChar>
#include <QString>

class QTextCursor;
class QTextTable;

namespace sorel {
class DataMgr;
}

namespace zor {
class ThreadRunner;
}

// The application's report base: every report of the study is one of these, built by the
// report registry for its kind with the window's report runner (or none, for export). Reports
// only read: their inputs belong to the data manager, the study database and the settings.
class SorelReport : public zor::QtReport {
    Q_OBJECT

public:
    SorelReport(int reportKind, zor::ThreadRunner* runner);

    // Reloads the decimals from precision_est and precision_err, then the running job's
    // document. Every report calls it before it writes, so a changed precision shows at once.
    QTextDocument* document() override;

    // The window title of a report kind; "Sorel Report" for a kind without one.
    static QString reportTitle(int reportKind);

    // Centred cells; the first row (two with twoHeaderRows) shaded; column 0 shaded and
    // left-aligned. Only paragraph formats change.
    using zor::QtReport::formatTable;
    void formatTable(QTextTable* table, bool twoHeaderRows);

    // The configuration table at the cursor: dataset, attribute group, tag-life curves,
    // release groups, active sites, optimizer, bootstrap iterations (ModeledReportKind) and
    // parameter constraints. Nothing without a current dataset.
    void writeConfiguration(QTextCursor* cursor, bool showBootstrapIterations);

    // Takes the results the report reads from the data manager, keeping only pointers; the
    // base reads nothing.
    virtual void setDataMgr(sorel::DataMgr* dataMgr);

    int reportKind() const { return reportType; }
    int estimateDecimals() const { return estimateDecimals_; }
    int errorDecimals() const { return errorDecimals_; }
    // How the reports write an estimate and its standard error: fixed notation with the
    // estimate and error decimals; an infinite variance reads "NA".
    sorel::EstimateTextRule estimateTextRule() const;

protected:
    // The decimals of the current settings, for writers that reload them mid-run.
    void reloadDecimals();
    // Inserts text at a table cell's first cursor position.
    static void writeCell(QTextTable* table, int row, int column, const QString& text,
                          const QTextCharFormat& format);
    static void writeCell(QTextTable* table, int row, int column, const QString& text);

    int errorDecimals_ = 4;
    int estimateDecimals_ = 3;
    const QChar firstMark{u'*'};
    const QChar secondMark{QChar(0x2020)};
    const QChar thirdMark{QChar(0x2021)};
};
