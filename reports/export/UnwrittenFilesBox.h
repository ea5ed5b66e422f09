#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace sorel {

// How many files the box's text names before it counts the others.
constexpr int UnwrittenFilesShown = 10;

// The box's text: "These files could not be written:" and the files one a line, only the first
// UnwrittenFilesShown of a longer list, then "... and N more."; last, when reason (the system's
// text of why the first file could not be written) is not empty, the line
// "Why the first could not be written: " and reason.
QString unwrittenFilesSummary(const QStringList& files, const QString& reason);
// Its details: every file, one a line, and the reason's line as in the text; empty when the text
// names them all.
QString unwrittenFilesDetails(const QStringList& files, const QString& reason);

// Tells the user which files an export could not write, and why: a critical box through the
// prompter, titled "Report Generator", with the summary as its text and the whole list in its
// details, so that it fits the screen however many files failed; button Ok.
void showUnwrittenFiles(QWidget* parent, const QStringList& files, const QString& reason);

} // namespace sorel
