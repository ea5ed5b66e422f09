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
    // files that could not be written; empty when all were (or the list was empty). Only while
    // no report of the kinds runs on a runner.
    QStringList exportReports(DataMgr* dataMgr, const QString& prefix,
                              const QList<int>& reportKinds);
    // For each kind in order: the registry's plot writes its images under the prefix, at the
    // graph_output_width and graph_output_height settings read anew for every plot; the
    // prefix's folder is created when missing. Returns the images that could not be written.
    QStringList exportPlots(DataMgr* dataMgr, const QString& prefix, const QList<int>& plotKinds);

    // The report file format: the HTML text and one line end, UTF-8. False when the file
    // cannot be written.
    static bool writeReportFile(const QString& fileName, const QString& html);
    // "These files could not be written:" and the files, one a line.
    static QString unwrittenFilesText(const QStringList& files);

private:
    // Creates the prefix's folder; false when it is missing and cannot be made.
    static bool makeFolder(const QString& prefix);
};

} // namespace sorel
