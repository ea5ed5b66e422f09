#pragma once
// Waits for the end of a step the benchmark drives in the main window. The step's end is its
// own condition (a line the window writes, a dialog it asks, its title) with the window idle
// (no load, data-manager or report run going, waiting or unhandled, no action kept for later).
// It is checked each time the GUI thread has handled what it was sent and its event loop is
// about to wait for more: nothing is polled and nothing sleeps.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class SorelWindow;

namespace bench {

class WindowWatch : public QObject {
public:
    // Watches the window from now on; the window must outlive the watch.
    explicit WindowWatch(SorelWindow& window);

    // The output pane's lines so far (each message is a paragraph).
    const QStringList& lines() const { return lines_; }
    int count(const QString& line) const { return lines_.count(line); }
    // The index of the first line at or after from that starts with one of the prefixes; -1
    // when none does.
    int find(const QStringList& prefixes, int from) const;
    // How many report runs have ended so far.
    int reportRunsEnded() const { return reportRunsEnded_; }
    bool idle() const;
    // Runs the event loop until ended() holds with the window idle; false after timeoutMs.
    bool waitUntil(const std::function<bool()>& ended, int timeoutMs);

private:
    void readLines();

    SorelWindow& window_;
    QStringList lines_;
    int readBlocks_ = 0;
    int reportRunsEnded_ = 0;
};

} // namespace bench
