#pragma once
// The set-up every benchmark with a study database shares: user folders of its own, the
// program's names, and the study database with its settings.
#include <QString>

namespace bench {

// Points HOME, the XDG folders and APPDATA at root, so that no run reads or writes the user's
// own settings.
void isolateUserFolders(const QString& root);
// The organisation and application names the program's settings are kept under.
void setProgramNames();
// Opens (creating it) the study database at path and attaches the settings to it; false when
// it cannot be opened.
bool openStudyDatabase(const QString& path);

} // namespace bench
