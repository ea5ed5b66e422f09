#pragma once
// Waits for the end of a step the benchmark drives in the main window, on the window's own
// signals: every line it writes to its output pane, every dialog it asks, the end of its
// workers' runs and its title. Nothing is polled and nothing sleeps: each of those re-checks
// the step's end, which is the step's own condition with the window idle (no load, data-manager
// or report run going or waiting).
#include "tests/support/ScriptedPrompter.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class SorelWindow;

namespace bench {

// The scripted prompter, telling the watch of every dialog it answers.
class WatchedPrompter : public sorel_test::ScriptedPrompter {
public:
    std::function<void()> onPrompt;

    QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon,
                                        const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton,
                                        Qt::TextFormat format) override
    {
        const QMessageBox::StandardButton answer =
            ScriptedPrompter::message(parent, icon, title, text, buttons, defaultButton, format);
        if (onPrompt)
            onPrompt();
        return answer;
    }
    int exec(QDialog* dialog) override
    {
        const int result = ScriptedPrompter::exec(dialog);
        if (onPrompt)
            onPrompt();
        return result;
    }
};

class WindowWatch : public QObject {
public:
    // Watches the window from now on; the window must outlive the watch.
    WindowWatch(SorelWindow& window, WatchedPrompter& prompter);

    // The output pane's lines so far (each message is a paragraph).
    const QStringList& lines() const { return lines_; }
    int count(const QString& line) const { return lines_.count(line); }
    // The index of the first line at or after from that starts with one of the prefixes; -1
    // when none does.
    int find(const QStringList& prefixes, int from) const;
    // How many report runs have ended so far.
    int reportRunsEnded() const { return reportRunsEnded_; }
    // No load, data-manager or report run going, waiting or unhandled.
    bool idle() const;
    // Runs the event loop until ended() holds with the window idle; false after timeoutMs.
    bool waitUntil(const std::function<bool()>& ended, int timeoutMs);

private:
    void readLines();
    void check();

    SorelWindow& window_;
    QStringList lines_;
    int readBlocks_ = 0;
    int reportRunsEnded_ = 0;
    std::function<void()> onChange_;
};

} // namespace bench
