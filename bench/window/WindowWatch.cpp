#include "bench/window/WindowWatch.h"

#include "app/window/ReportWindows.h"
#include "app/window/SorelWindow.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/jobs/ThreadRunner.h"

#include <QEventLoop>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace bench {

WindowWatch::WindowWatch(SorelWindow& window, WatchedPrompter& prompter) : window_(window)
{
    readLines();
    connect(window.outputDock()->textEdit(), &QTextEdit::textChanged, this, [this] {
        readLines();
        check();
    });
    prompter.onPrompt = [this] { check(); };
    connect(&window, &QWidget::windowTitleChanged, this, [this] { check(); });
    // Queued, and connected after the window's own handlers of these ends: the check sees what
    // the window made of them.
    connect(
        window.reportRunner(), &QThread::finished, this,
        [this] {
            ++reportRunsEnded_;
            check();
        },
        Qt::QueuedConnection);
    connect(
        window.dataMgr(), &QThread::finished, this, [this] { check(); }, Qt::QueuedConnection);
    connect(
        window.runner(), &zor::ThreadRunner::runComplete, this, [this] { check(); },
        Qt::QueuedConnection);
    connect(
        window.runner(), &zor::ThreadRunner::runCanceled, this, [this] { check(); },
        Qt::QueuedConnection);
}

void WindowWatch::readLines()
{
    // A message is its text followed by a new paragraph: every block but the last is complete.
    const QTextDocument* document = window_.outputDock()->textEdit()->document();
    for (; readBlocks_ < document->blockCount() - 1; ++readBlocks_)
        lines_ << document->findBlockByNumber(readBlocks_).text();
}

int WindowWatch::find(const QStringList& prefixes, int from) const
{
    for (int i = from; i < lines_.size(); ++i)
        for (const QString& prefix : prefixes)
            if (lines_[i].startsWith(prefix))
                return i;
    return -1;
}

bool WindowWatch::idle() const
{
    return !window_.isWorking() && !window_.reportRunner()->isRunning() &&
           !window_.reportWindows()->isBusy();
}

void WindowWatch::check()
{
    if (onChange_)
        onChange_();
}

bool WindowWatch::waitUntil(const std::function<bool()>& ended, int timeoutMs)
{
    if (ended() && idle())
        return true;
    QEventLoop loop;
    bool done = false;
    onChange_ = [&] {
        if (!done && ended() && idle()) {
            done = true;
            loop.quit();
        }
    };
    // Once more after what is queued already: a worker may have ended before the watch began.
    QMetaObject::invokeMethod(
        this, [this] { check(); }, Qt::QueuedConnection);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    onChange_ = nullptr;
    return done;
}

} // namespace bench
