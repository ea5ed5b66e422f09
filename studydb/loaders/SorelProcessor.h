#pragma once

#include "framework/jobs/ThreadRunnable.h"

#include <QString>

#include <fstream>
#include <istream>
#include <string>
#include <vector>

class SorelDB;

namespace zor {
class DbModel;
class SqliteDb;
class ThreadRunner;
} // namespace zor

// Base of the three data-file loaders. Each loader is a job made for one file:
// given its name and path, run once on the runner's worker thread, and read
// afterwards. A load runs inside one transaction of the study database and reads
// the file twice: a first pass counts the lines for the progress bar, the second
// parses them. It ends in a commit or a rollback, and reports a failure either as
// a kept error (errorMessage(), the job canceled, so the runner ends with
// runCanceled()) or as a reported error (error(), shown at once; the runner still
// ends with runComplete()).
class SorelProcessor : public zor::ThreadRunnable {
    Q_OBJECT

public:
    explicit SorelProcessor(zor::ThreadRunner* runner = nullptr);

    // The whole load inside one transaction of the study database: load()
    // commits it; otherwise, also when load() throws, it is rolled back. A
    // transaction that does not begin ends the run with the database's text kept.
    void run() final;

    // name: what the load calls its new dataset (the file name without ".csv");
    // path: the file to read.
    void setFile(const QString& name, const QString& path);
    QString name() const { return name_; }
    QString path() const { return path_; }
    // The error kept by a failed load; empty when none was kept.
    QString errorMessage() const { return errorText_; }
    // Whether the last run committed its load: only a committed load changed the study, and
    // it did whatever the error text or a cancel that came too late says.
    bool isCommitted() const { return committed_; }

    // True when result is expected; otherwise reports the connection's last error
    // text through error() and returns false.
    bool checkResult(int result, zor::SqliteDb* database, int expected);
    // The first pass: the number of lines a second pass will read (a final line
    // end adds one, empty, line), stopping early on a cancel. Leaves the stream
    // rewound to its start with its state cleared.
    int countLines(std::istream& stream);

    // Cuts a line into trimmed fields: ",", tab and "\n" separate fields and are
    // dropped, "|" is a field of its own, empty fields count; a line without
    // characters gives no field.
    static void splitFields(const std::string& line, std::vector<std::string>& fields);

protected:
    // Reads the file into the open transaction and commits it; false when it did
    // not commit (the failure kept or reported).
    virtual bool load(zor::SqliteDb* db) = 0;
    // The kept error of an exception that ended load().
    virtual QString failureText(const QString& what) const { return what; }
    // Lets go of what a load that did not commit holds, just before the rollback.
    virtual void discardLoad() {}

    // Takes the study database's connection for the run; false, with a kept
    // error, when no study database is open.
    bool takeConnection();
    zor::SqliteDb* connection() const { return db_; }
    // The study database's model of a table (a sorel::TableId).
    zor::DbModel* table(int id) const;

    // Opens the file at path() for reading; the path is handed over in the file
    // system's encoding, so non-ASCII names open.
    bool openFile(std::ifstream& stream) const;
    // One line up to "\n" without its line end: a carriage return before it is
    // dropped, so CR LF files read like LF files, and so is a UTF-8 byte-order
    // mark at the start of the first line. A line that is not valid UTF-8 is read
    // as Windows-1252; the line comes back as UTF-8.
    static void readLine(std::istream& stream, std::string& line, bool firstLine);
    // Whether the second pass reads another line: the file has one and the job
    // was not canceled.
    bool hasNextLine(const std::istream& stream) const;
    // The part of the path after its last "/", as the status texts show it.
    QString fileLabel() const;
    // The first pass under its status text: countLines, which then becomes the
    // progress total; the status then announces the second pass.
    int scanFile(std::istream& stream);
    // The no-rows error, kept when a load stored nothing.
    static QString noLinesMessage();
    // The error of a line with a number of fields the file's kind does not allow.
    QString fieldCountMessage() const;
    // A field of the file as a message quotes it: its first quotedFieldLength
    // characters, so a huge field never makes a huge message.
    static constexpr int quotedFieldLength = 80;
    static QString quotedField(const std::string& field);
    // Refuses the load at a line: a warning "Line N: " + text names the line in the
    // output, then text is kept as the error.
    void refuseLine(int lineNumber, const QString& text);
    // Keeps text as the error (unless one is kept already, which says more) and
    // cancels the job.
    void keepError(const QString& text);
    bool hasKeptError() const { return !errorText_.isEmpty(); }
    void clearKeptError() { errorText_.clear(); }

private:
    SorelDB* manager_ = nullptr;
    zor::SqliteDb* db_ = nullptr;
    QString name_;
    QString path_;
    QString errorText_;
    bool committed_ = false;
};
