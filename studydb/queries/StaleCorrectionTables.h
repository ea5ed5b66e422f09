#pragma once

namespace sorel {

// The mark that the open study's stored tag-life correction tables are out of date: they had to
// be replaced, and could be neither emptied nor replaced, so no correction may read them back
// until an emptying or a replacement goes through. It lives in the per-user settings file, under
// the study file's path: that file takes the write while another program holding the study
// refuses every write to it, and the mark outlives the session, so that the first correction of
// the next session replaces the tables too. Studies without a mark leave the file untouched.
//
// Callable from any thread: each call reads the file through a QSettings object of its own.
class StaleCorrectionTables {
public:
    static bool isMarked();
    // Whether the mark reached the settings file; when not, it does not outlive the session.
    static bool mark();
    // Whether no mark of the study is left in the settings file; a mark left only makes the
    // next session's first correction replace tables it could have read.
    static bool unmark();
};

} // namespace sorel
