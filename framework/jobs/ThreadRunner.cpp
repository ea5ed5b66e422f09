#include "framework/jobs/ThreadRunner.h"

#include "framework/jobs/ThreadRunnable.h"

#include <exception>

namespace zor {

ThreadRunner::ThreadRunner(QObject* parent) : QThread(parent)
{
}

ThreadRunner::~ThreadRunner()
{
    if (isRunning())
        cancel();
    // Also after a run that has just ended, so that its work is ordered before what the owner
    // deletes next.
    wait();
}

void ThreadRunner::setRunnable(ThreadRunnable* job)
{
    if (job)
        setRunnables({job});
}

void ThreadRunner::setRunnables(const QList<ThreadRunnable*>& jobs)
{
    // The last run may have ended without its finished() handled yet: join it first, so that
    // it is done with the jobs it read before they change.
    joinEnded();
    jobs_ = jobs;
}

void ThreadRunner::setProgressTotal(int total)
{
    progressTotal_ = total;
    lastPercent_ = 0;
    emit percentComplete(0);
}

void ThreadRunner::setProgress(int done)
{
    if (progressTotal_ <= 0)
        return;
    if (done == 0) {
        emit percentComplete(0);
        return;
    }
    const int percent = static_cast<int>(static_cast<long long>(done) * 100 / progressTotal_);
    if (percent <= lastPercent_)
        return;
    lastPercent_ = percent;
    emit percentComplete(percent);
}

std::string ThreadRunner::errorText() const
{
    std::lock_guard<std::mutex> lock(errorMutex_);
    return errorText_;
}

void ThreadRunner::setErrorMessage(const QString& text)
{
    {
        std::lock_guard<std::mutex> lock(errorMutex_);
        errorText_ = text.toStdString();
    }
    emit error(text);
}

void ThreadRunner::clearErrorMessage()
{
    std::lock_guard<std::mutex> lock(errorMutex_);
    errorText_.clear();
}

void ThreadRunner::setCanceled(bool canceled)
{
    canceled_ = canceled;
}

void ThreadRunner::cancel()
{
    canceled_ = true;
}

bool ThreadRunner::wait(unsigned long time)
{
    if (!QThread::wait(time))
        return false;
    end_.joined();
    joinedRuns_ = endedRuns_.load();
    return true;
}

void ThreadRunner::joinEnded()
{
    if (joinedRuns_.load() < endedRuns_.load())
        wait();
}

void ThreadRunner::run()
{
    struct CountEnd {
        std::atomic<int>& ended;
        ~CountEnd() { ++ended; }
    } const counted{endedRuns_};
    const ThreadEnd::AtReturn ended(end_);
    canceled_ = false;
    if (jobs_.isEmpty())
        return;
    const QList<ThreadRunnable*> jobs = jobs_;
    for (ThreadRunnable* job : jobs) {
        if (canceled_)
            return;
        if (!job)
            continue;
        // Nothing may escape the worker thread: a job that throws ends the run as
        // canceled, with its message as the error.
        try {
            job->run();
        } catch (const std::exception& e) {
            setErrorMessage(QString::fromUtf8(e.what()));
            canceled_ = true;
            endRun(true);
            return;
        } catch (...) {
            setErrorMessage(QStringLiteral("Unexpected error."));
            canceled_ = true;
            endRun(true);
            return;
        }
    }
    endRun(canceled_);
}

void ThreadRunner::endRun(bool canceled)
{
    // Released after everything the jobs did, taken by the handler before it reads any of it.
    {
        const std::lock_guard<std::mutex> lock(runEndMutex_);
    }
    if (canceled)
        emit runCanceled();
    else
        emit runComplete();
}

void ThreadRunner::takeRunEnd() const
{
    const std::lock_guard<std::mutex> lock(runEndMutex_);
}

} // namespace zor
