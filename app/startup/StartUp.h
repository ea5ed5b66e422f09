#pragma once

class QApplication;

namespace sorel {

// The program's start before the main window: the settings and the study database are
// prepared (first-run reset, open, database-stored settings), a warning box says so when the
// study is read-only, then the start-up dialog asks for the default design when
// show_study_design_dialog says so.
//
// Returns the design the window starts with, QuitStart after "Quit" in the dialog, or
// FailedStart when the study database cannot be created or opened (an error box naming the
// path has been shown; the program never works on a temporary database).
enum StartOutcome : int { QuitStart = -1, FailedStart = -2 };
int prepareStart();

// The whole program: the registries filled (registerKinds), prepareStart, the splash screen, the
// main window and the event loop. Returns 0 after "Quit", 1 after a database error, else the event
// loop's exit code.
int runSorel(QApplication& app);

} // namespace sorel
