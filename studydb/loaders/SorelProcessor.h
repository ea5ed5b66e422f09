#pragma once

#include "framework/jobs/ThreadRunnable.h"
#include "studydb/loaders/LoadOutcome.h"

#include <QString>

#include <fstream>
#include <istream>
#include <string>
#include <vector>

class SorelDB;

namespace zor {
class DbModel;
class SqliteDb;
class SqliteQuery;
class SqliteTransaction;
class ThreadRunner;
} // namespace zor

// Base of the three data-file loaders. Each loader is a job made for one file:
// given its name and path, run once on the runner's worker thread, and read
// afterwards through outcome(). The base runs the load: it begins one transaction
// of the study database, has the loader parse the file and write its rows, then
// commits or rolls back. It reads the file for the loader twice: a first pass
// counts the lines for the progress bar, the second hands them over one by one.
//
// A loader says for each of its failures how it ends: kept (errorMessage(), the
// job canceled, so the runner ends with runCanceled()) or reported (error(), shown
// at once; the runner still ends with runComplete()). Either way nothing of the
// load is stored.
class SorelProcessor : public zor::ThreadRunnable {
    Q_OBJECT

public:
    enum class FailureEnd { Kept, Reported };
    // How the failures that every load can meet end, as each loader gives them.
    struct FailureEnds {
        FailureEnd insertNotPrepared;
        FailureEnd fileNotOpened;
        FailureEnd commitRefused;
    };

    SorelProcessor(const FailureEnds& ends, zor::ThreadRunner* runner);

    // The whole load inside one transaction of the study database: when load()
    // wrote its rows and no cancel came, the transaction is committed; otherwise,
    // also when load() throws, it is rolled back. A cancel that comes after the
    // commit is left to the runner: outcome().committed says the study changed,
    // whichever signal the run ends with. A transaction that does not begin ends
    // the run with the database's text kept.
    void run() final;

    // name: what the load calls its new dataset (the file name without ".csv");
    // path: the file to read.
    void setFile(const QString& name, const QString& path);
    QString name() const { return name_; }
    QString path() const { return path_; }
    // How the last run ended.
    LoadOutcome outcome() const { return outcome_; }
    // The error kept by a failed load; empty when none was kept.
    QString errorMessage() const { return outcome_.error; }

    // The first pass: the number of lines a second pass will read (a final line
    // end adds one, empty, line), stopping early on a cancel. Leaves the stream
    // rewound to its start with its state cleared.
    int countLines(std::istream& stream);

    // Cuts a line into trimmed fields: ",", tab and "\n" separate fields and are
    // dropped, "|" is a field of its own, empty fields count; a line without
    // characters gives no field.
    static void splitFields(const std::string& line, std::vector<std::string>& fields);

protected:
    // Reads what the load needs from the settings, before the transaction holds the
    // connection (no code holds it while it reads a setting).
    virtual void readSettings() {}
    // Parses the file and writes its rows into the open transaction; true when all
    // of them are written and the load may be committed, false after a failure,
    // ended as the loader says, or a cancel.
    virtual bool load(zor::SqliteDb* db) = 0;
    // The kept error of an exception that ended load().
    virtual QString failureText(const QString& what) const { return what; }
    // Lets go of what a load that did not commit holds, just before the rollback.
    virtual void discardLoad() {}

    zor::SqliteDb* connection() const { return db_; }
    // The study database's model of a table (a sorel::TableId).
    zor::DbModel* table(int id) const;
    // The connection's last error text.
    QString databaseText() const;

    // Prepares the insert of a table (a sorel::TableId) without its id column, on
    // statement: a column's bind position is then its index in the table's model.
    // False after a failure, ended as the loader's insertNotPrepared says, with the
    // database's text.
    bool prepareInsert(int id, zor::SqliteQuery* statement);
    // Opens the file at path() for reading; the path is handed over in the file
    // system's encoding, so non-ASCII names open. False after a failure, ended as
    // the loader's fileNotOpened says, with "Can't open data file: " + path.
    bool openFile(std::ifstream& stream);
    // The first pass under its status text: countLines, which then becomes the
    // progress total; the status then announces the second pass.
    int scanFile(std::istream& stream);
    // The second pass: the next line, as readLine gives it, counted and shown as
    // progress; false, the count then back at 0, when the file has no more lines or
    // the job was canceled.
    bool readNextLine(std::istream& stream, std::string& line);
    // Steps an insert of the line being read; false after a failure, kept with the
    // database's text and lineSuffix().
    bool stepRow(zor::SqliteQuery& statement);
    // The line the second pass read last, counting from 1; 0 outside the pass.
    int lineNumber() const { return lineNumber_; }
    // "(line N)" of the line being read; empty outside the second pass.
    QString lineSuffix() const;

    // The part of the path after its last "/", as the status texts show it.
    QString fileLabel() const;
    // The no-rows error, kept when a load stored nothing.
    static QString noLinesMessage();
    // The error of a line with a number of fields the file's kind does not allow.
    QString fieldCountMessage() const;
    // A field of the file as a message quotes it: its first quotedFieldLength
    // characters, so a huge field never makes a huge message.
    static constexpr int quotedFieldLength = 80;
    static QString quotedField(const std::string& field);

    // Ends the load with a failure as given; returns false, for load() to return.
    bool fail(FailureEnd end, const QString& text);
    // Refuses the load at a line: a warning "Line N: " + text names the line in the
    // output, then text is kept as the error of that line. Returns false.
    bool refuseLine(int lineNumber, const QString& text);
    // Keeps text as the error of the line being read, or of the given line (unless
    // one is kept already, which says more) and cancels the job.
    void keepError(const QString& text);
    void keepError(const QString& text, int line);
    void clearKeptError();

private:
    bool takeConnection();
    // load(), with an exception that ends it kept.
    bool loadRows();
    bool commit(zor::SqliteTransaction& transaction);
    // One line up to "\n" without its line end: a carriage return before it is
    // dropped, so CR LF files read like LF files, and so is a UTF-8 byte-order
    // mark at the start of the first line. A line that is not valid UTF-8 is read
    // as Windows-1252; the line comes back as UTF-8.
    static void readLine(std::istream& stream, std::string& line, bool firstLine);

    const FailureEnds ends_;
    SorelDB* manager_ = nullptr;
    zor::SqliteDb* db_ = nullptr;
    QString name_;
    QString path_;
    int lineNumber_ = 0;
    LoadOutcome outcome_;
};
