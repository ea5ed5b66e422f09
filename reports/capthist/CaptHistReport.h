#pragma once

#include "reports/SorelReport.h"

namespace sorel {
class PairedReleaseStatistics;
class SingleReleaseStatistics;
class SorelStatistics;
class TripleReleaseStatistics;
} // namespace sorel

// The capture-history report (CaptHistReportKind): for every release of the design each capture
// history listed in its statistics with the number of fish, then the configuration. One class per
// design, since each design organises its releases' statistics its own way.
class CaptHistReport : public SorelReport {
    Q_OBJECT
public:
    explicit CaptHistReport(zor::ThreadRunner* runner);

    // One row per key of the history map, in map order: the codes after the release code, then
    // the count. A missing statistics object writes nothing.
    void writeCaptureHistoryTable(QTextCursor* cursor, const sorel::SorelStatistics* statistics);

protected:
    void writeDocument() override;
    // The design's releases with their tables.
    virtual void writeReleases(QTextCursor* cursor, int datasetId) = 0;
    // A heading block with the release's name and tag, then its table.
    void writeTaggedRelease(QTextCursor* cursor, const QString& name, const QString& tag,
                            const sorel::SorelStatistics* statistics);
};

class SingleReleaseCaptHistReport : public CaptHistReport {
    Q_OBJECT
public:
    explicit SingleReleaseCaptHistReport(zor::ThreadRunner* runner);
    void setDataMgr(sorel::DataMgr* dataMgr) override;

protected:
    void writeReleases(QTextCursor* cursor, int datasetId) override;

private:
    const sorel::SingleReleaseStatistics* statistics_ = nullptr;
};

class PairedReleaseCaptHistReport : public CaptHistReport {
    Q_OBJECT
public:
    explicit PairedReleaseCaptHistReport(zor::ThreadRunner* runner);
    void setDataMgr(sorel::DataMgr* dataMgr) override;

protected:
    void writeReleases(QTextCursor* cursor, int datasetId) override;

private:
    const sorel::PairedReleaseStatistics* statistics_ = nullptr;
};

class TripleReleaseCaptHistReport : public CaptHistReport {
    Q_OBJECT
public:
    explicit TripleReleaseCaptHistReport(zor::ThreadRunner* runner);
    void setDataMgr(sorel::DataMgr* dataMgr) override;

protected:
    void writeReleases(QTextCursor* cursor, int datasetId) override;

private:
    const sorel::TripleReleaseStatistics* statistics_ = nullptr;
};
