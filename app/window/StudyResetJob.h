#pragma once

#include "framework/jobs/ThreadRunnable.h"

#include <QVariant>

namespace sorel {

class DataMgr;

// The slow steps of a reset, run on the load runner while the other workers are idle: the
// study tables dropped and created again, then the settings reset and the design and analysis
// defaults written back (resetStudyTables), then the data manager's dataset and estimation
// results cleared; after a refusal of the tables' reset, nothing. Dropping tables of millions
// of rows takes seconds, which the window spends handling its events instead. A reset cancels
// nothing and is not cancelled: the job never looks at the cancel flag.
class StudyResetJob : public zor::ThreadRunnable {
    Q_OBJECT

public:
    // design: the study_type to write back. dataMgr: not owned, not null.
    StudyResetJob(bool all, const QVariant& design, DataMgr* dataMgr, zor::ThreadRunner* runner);

    void run() override;
    // After run: the database's text of a refused reset, or empty.
    const QString& refusal() const { return refusal_; }

private:
    bool all_;
    QVariant design_;
    DataMgr* dataMgr_;
    QString refusal_;
};

} // namespace sorel
