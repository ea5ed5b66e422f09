#pragma once

#include "../window/WindowTest.h"

#include <QByteArray>
#include <QString>

class QMdiSubWindow;
class SorelReport;
class SorelSettings;

// The real window of the paired design, shown offscreen, with a capture-history file loaded
// and tag-life corrections off, so that "Compute" needs no tag-life data.
class ReportWindowTest : public WindowTest {
protected:
    void SetUp() override;

    // Waits (failsafe timeout) until no worker of the window runs and no report run waits.
    bool waitForIdle();
    // Activates the sub-window as a click on it would.
    void activate(QMdiSubWindow* sub);
    // The report the window shows under the kind; null when none.
    SorelReport* shownReport(int kind) const;
    bool isEnabled(int actionId) const;
    // Runs "Compute" and waits for its end.
    bool compute();
    // The bytes of a file; empty when it cannot be read.
    static QByteArray contents(const QString& path);
    static SorelSettings* settings();
};
