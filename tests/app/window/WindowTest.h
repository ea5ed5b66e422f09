#pragma once

#include "../../studydb/support/StudyDbTest.h"
#include "../../support/ScriptedPrompter.h"
#include "app/window/RunKinds.h"
#include "framework/mainwindow/RegistryIds.h"

#include <QPointer>

#include <memory>

class SorelWindow;

// A sub-window of the window by its number (the window's sub-window ids are the application's).
inline zor::SubWindowKey windowKey(int n)
{
    return zor::SubWindowKey::application(n);
}

// A fresh study and settings store, a scripted prompter, and the real main window of the
// design driven offscreen.
class WindowTest : public StudyDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the window (its first update run included) and waits until it is idle. With the
    // tag-life corrections switched off, it also waits for the start-up warning that says so,
    // which comes at once in these tests, and takes it from the prompter's record, so that a
    // test sees only the boxes of what it does.
    void createWindow(int design);
    // Waits (failsafe timeout) for the start-up warning about the switched-off corrections and
    // takes it from the prompter's record; false when it never came.
    bool takeStartUpWarning();
    // The output pane's text.
    QString output() const;
    // Whether no worker runs, no report waits and no action is kept for later: an action asked
    // for now runs at once.
    bool idle() const;
    // Waits (failsafe timeout) until the window is idle and the output holds line count times.
    bool waitForOutput(const QString& line, int count = 1);
    // Loads a file of the load kind (RunType::AttributeGroupLoad, CaptureHistoryLoad or
    // TagLifeLoad) through the open-file dialog and waits for the window to be idle with one more
    // "Done." or the given end line.
    bool load(sorel::RunType kind, const QString& path,
              const QString& endLine = QStringLiteral("Done."));
    // Chooses the tag-life dataset's curve in the tag-life list model and applies it as the
    // tag-life panel's Apply does, then waits for the update run that follows.
    bool chooseCurve(int tagLifeDatasetId, int curveType);
    static QString dataFile(const QString& name);

    sorel_test::ScriptedPrompter prompter;
    QPointer<SorelWindow> window;
};
