#pragma once

#include <QString>

namespace sorel {

// The start-up order on which the settings and the study database rely, called
// by the program's entry after it has set the organisation and application
// names: the settings object (its per-user keys), the database path from db_name,
// a reset of the per-user settings but their keep list when the database file
// does not exist yet, opening the database (tables created, then upgraded), and
// the registration of the database-stored settings.
//
// Returns an empty text on success; otherwise the message to show before the
// program ends. An empty path is refused before anything is opened, so the
// program never works on SQLite's temporary database and loses nothing at exit.
// A damaged file, or another program's database, is refused untouched, with what
// to do to begin a new study; a study another program holds locked, with what to do
// to open it.
QString openStudyDatabase();

// After openStudyDatabase: the notice to give once, before any work, when the study database
// opened read-only (its file or its mount refuses writing), so that every change would fail;
// else an empty text.
QString readOnlyStudyNotice();

} // namespace sorel
