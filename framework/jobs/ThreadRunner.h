#pragma once

#include "framework/jobs/ThreadEnd.h"

#include <QList>
#include <QString>
#include <QThread>

#include <atomic>
#include <mutex>
#include <string>

namespace zor {

class ThreadRunnable;

// A worker thread that runs a list of jobs (not owned) in order and carries their
// reports as signals. A run clears the cancel flag first; a cancel seen before a job
// ends the run silently, one set during the last job ends it with runCanceled(), else
// runComplete() follows. An empty list ends with neither. The thread's finished() signal
// follows every run. Set the jobs and connect the signals before start(); never change
// the jobs while it runs. A handler of runComplete() or runCanceled() that reads what the
// jobs left calls takeRunEnd() first.
class ThreadRunner : public QThread {
    Q_OBJECT

public:
    explicit ThreadRunner(QObject* parent = nullptr);
    // Cancels and waits for a run still going, since a running thread must not be deleted.
    ~ThreadRunner() override;

    // Ignored for null; else the only job. Both first join a run that has ended and not been
    // joined yet (joinEnded).
    void setRunnable(ThreadRunnable* job);
    void setRunnables(const QList<ThreadRunnable*>& jobs);

    // Starts the progress again at 0 (emits percentComplete(0)).
    void setProgressTotal(int total);
    // Emits the whole percent done when it grew, and 0 for done 0; nothing while the
    // total is 0 or less.
    // Both keep the total and the last percent unguarded: only the thread whose job reports
    // calls them (this runner's, or the data manager's while it runs), never a helper thread
    // of that job; percentComplete reaches the window queued.
    void setProgress(int done);

    // QThread::wait(); when it returns true, everything the run did is ordered before what
    // follows, as ThreadEnd says.
    bool wait(unsigned long time = ULONG_MAX);
    // For a handler of finished(): wait() while a run has ended that no wait() has joined
    // yet; at once when each has been joined. A later run, started after such a join (for
    // one by a handler of the same finished() signal), is not waited for: it ends with a
    // finished() of its own.
    void joinEnded();

    // For a handler of runComplete() or runCanceled(), before it reads what the jobs left:
    // orders everything the run did before the signal before what follows, for race detectors
    // too (the queued signal comes through the toolkit's own lock, which they do not see). No
    // join: the thread may still be ending the run.
    void takeRunEnd() const;

    bool isCanceled() const { return canceled_.load(); }
    // The cancel flag itself, for numerical code that polls it.
    const std::atomic<bool>* canceledFlag() const { return &canceled_; }
    // UTF-8; the last error reported.
    std::string errorText() const;

signals:
    void runComplete();
    void runCanceled();
    void percentComplete(int percent);
    void progressStatus(const QString& text);
    void status(const QString& text);
    void error(const QString& text);
    void warning(const QString& text);
    void busy();

public slots:
    void setErrorMessage(const QString& text);
    void clearErrorMessage();
    void setCanceled(bool canceled);
    void cancel();

protected:
    void run() override;

private:
    // Ends the run with runCanceled() or runComplete(), its work ordered before takeRunEnd().
    void endRun(bool canceled);

    QList<ThreadRunnable*> jobs_;
    std::atomic<bool> canceled_{false};
    int progressTotal_ = 0;
    int lastPercent_ = 0;
    mutable std::mutex errorMutex_;
    std::string errorText_;
    ThreadEnd end_;
    // Nothing but order: the jobs' work before the handlers of the run's end signal.
    mutable std::mutex runEndMutex_;
    // Runs whose run() has returned, and how many of them a wait() has joined.
    std::atomic<int> endedRuns_{0};
    std::atomic<int> joinedRuns_{0};
};

} // namespace zor
