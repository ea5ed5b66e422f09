#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace sorel {

class DataMgr;

// Writes a chosen set of reports and plots under one file-name prefix, synchronously in the
// calling (GUI) thread. Only kinds the registries already hold are written; nothing is created
// here. The window is an exporter; the report generator and the multi-run mode use it.
class SorelExporter {
public:
    // For each kind in order: the registry's report takes its inputs from dataMgr, runs at once
    // and its HTML text and one line end are written as UTF-8 to prefix + "_" + short name +
    // ".rtf" (replacing a file there). The prefix's folder is created when missing. Returns the
    // files that could not be written; empty when all were (or the list was empty). When
    // firstError is given and still empty, it takes the system's text of why the first of them
    // could not be written, so that one string gathers the first failure of several calls.
    // Only while no report of the kinds runs on a runner.
    QStringList exportReports(DataMgr* dataMgr, const QString& prefix,
                              const QList<int>& reportKinds, QString* firstError = nullptr);
    // For each kind in order: the registry's plot writes its images under the prefix, at the
    // graph_output_width and graph_output_height settings read anew for every plot; the
    // prefix's folder is created when missing. Returns the images that could not be written;
    // firstError as for exportReports.
    QStringList exportPlots(DataMgr* dataMgr, const QString& prefix, const QList<int>& plotKinds,
                            QString* firstError = nullptr);

    // The report file format: the HTML text and one line end, UTF-8. False when the file
    // cannot be written; error, when given, then takes the system's text of why.
    static bool writeReportFile(const QString& fileName, const QString& html,
                                QString* error = nullptr);
    // "These files could not be written:" and the files, one a line; then, when reason is not
    // empty, unwrittenReasonLine(reason).
    static QString unwrittenFilesText(const QStringList& files, const QString& reason);
    // "\nWhy the first could not be written: " and reason; empty for an empty reason.
    static QString unwrittenReasonLine(const QString& reason);

private:
    // Creates the prefix's folder; false when it is missing and cannot be made, error then
    // taking the system's text of why.
    static bool makeFolder(const QString& prefix, QString* error);
};

} // namespace sorel
