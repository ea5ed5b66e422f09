/*
 * Follows a SorelWindow as it runs: completed output lines are copied into lines_, ended report
 * runs are counted, and waitUntil runs a nested event loop until the caller's condition holds and
 * the window is idle. find searches the copied lines from a given index.
 */
#include "bench/window/WindowWatch.h"

#include "app/window/ReportWindows.h"
#include "app/window/RunController.h"
#include "app/window/RunQueue.h"
#include "app/window/SorelWindow.h"
#include "framework/jobs/ThreadRunner.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace bench {

WindowWatch::WindowWatch(SorelWindow& window) : window_(window)
{
    readLines();
    connect(window.outputDock()->textEdit(), &QTextEdit::textChanged, this,
            &WindowWatch::readLines);
    connect(
        window.reportRunner(), &QThread::finished, this, [this] { ++reportRunsEnded_; },
        Qt::QueuedConnection);
}

void WindowWatch::readLines()
{
    // A message is its text followed by a new paragraph: every block but the last is complete.
    const QTextDocument* document = window_.outputDock()->textEdit()->document();
    // readBlocks_ persists between calls, so no block is copied twice: with 4 blocks and 2 already
    // read, only block 2 is added.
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
    return !window_.runControl()->isWorking() && !window_.reportRunner()->isRunning() &&
           !window_.reportWindows()->isBusy() && window_.runControl()->runQueue()->isEmpty();
}

bool WindowWatch::waitUntil(const std::function<bool()>& ended, int timeoutMs)
{
    QEventLoop loop;
    bool done = false;
    const auto check = [&] {
        if (!done && ended() && idle()) {
            done = true;
            loop.quit();
        }
    };
    // aboutToBlock comes once pending events are handled, so the condition is tested on a settled
    // window.
    const QMetaObject::Connection settled = connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, check);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // check holds references to this call's locals, so it must not stay connected after the
    // return.
    disconnect(settled);
    return done;
}

} // namespace bench
