/*
 * Hands a job's reports to its runner: plain messages by emitting the runner's signal on the
 * reporting thread, progress, errors and cancelling through the runner's setters, which keep
 * state. Cancelling is polled, so a job stops only when its own loop reads isCanceled() or the
 * flag.
 */
#include "framework/jobs/ThreadRunnable.h"

#include "framework/jobs/ThreadRunner.h"

#include <iostream>

namespace zor {

ThreadRunnable::ThreadRunnable(ThreadRunner* runner) : runner_(runner)
{
}

ThreadRunnable::~ThreadRunnable() = default;

void ThreadRunnable::progressStatus(const QString& text)
{
    if (runner_)
        emit runner_->progressStatus(text);
}

void ThreadRunnable::status(const QString& text)
{
    if (runner_)
        emit runner_->status(text);
}

void ThreadRunnable::error(const QString& text)
{
    setErrorMessage(text);
}

void ThreadRunnable::warning(const QString& text)
{
    if (runner_)
        emit runner_->warning(text);
}

void ThreadRunnable::setProgressTotal(int total)
{
    if (runner_)
        runner_->setProgressTotal(total);
}

void ThreadRunnable::setProgress(int done)
{
    if (runner_)
        runner_->setProgress(done);
}

void ThreadRunnable::busy()
{
    if (runner_)
        emit runner_->busy();
}

void ThreadRunnable::setCanceled(bool canceled)
{
    canceled_ = canceled;
    if (runner_)
        runner_->setCanceled(canceled);
}

void ThreadRunnable::setErrorMessage(const QString& text)
{
    errorText_ = text.toStdString();
    if (runner_)
        runner_->setErrorMessage(text);
    else
        std::cout << "**** " << errorText_ << std::endl;
}

bool ThreadRunnable::isCanceled() const
{
    return canceledFlag()->load();
}

const std::atomic<bool>* ThreadRunnable::canceledFlag() const
{
    // With a runner, only its flag counts: ThreadRunner::cancel() leaves canceled_ here false, yet
    // the job's loops must still see it.
    return runner_ ? runner_->canceledFlag() : &canceled_;
}

} // namespace zor
