#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <string>

namespace zor {

class ThreadRunner;

// Base of every background job. run() executes on the runner's worker thread; the
// reporting operations turn into the runner's signals. Without a runner they do
// nothing, except error(), which keeps the text and prints it.
class ThreadRunnable : public QObject {
    Q_OBJECT

public:
    // runner: not owned; may be null.
    explicit ThreadRunnable(ThreadRunner* runner = nullptr);
    ~ThreadRunnable() override;

    virtual void run() = 0;

    virtual void progressStatus(const QString& text);
    virtual void status(const QString& text);
    virtual void error(const QString& text);
    virtual void warning(const QString& text);
    virtual void setProgressTotal(int total);
    virtual void setProgress(int done);
    // Progress without a known end.
    virtual void busy();
    // Sets the job's own flag and, with a runner, the runner's.
    virtual void setCanceled(bool canceled);

    // Keeps the text as the job's error text and hands it to the runner (which emits
    // error(text)); without a runner writes "**** " and the text to standard output.
    void setErrorMessage(const QString& text);
    // UTF-8; empty until an error is reported.
    std::string errorText() const { return errorText_; }

    // The runner's flag when the job has a runner, else the job's own. Long loops poll it.
    bool isCanceled() const;
    // The flag isCanceled() reads, for numerical code that polls it.
    const std::atomic<bool>* canceledFlag() const;

    ThreadRunner* runner() const { return runner_; }

private:
    ThreadRunner* runner_;
    std::atomic<bool> canceled_{false};
    std::string errorText_;
};

} // namespace zor
