#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace sorel {

// How many files the box's text names before it counts the others.
constexpr int UnwrittenFilesShown = 10;

// The box's text: "These files could not be written:" and the files one a line, only the first
// UnwrittenFilesShown of a longer list, then "... and N more.".
QString unwrittenFilesSummary(const QStringList& files);
// Its details: every file, one a line; empty when the text names them all.
QString unwrittenFilesDetails(const QStringList& files);

// Tells the user which files an export could not write: a critical box through the prompter,
// titled "Report Generator", with the summary as its text and the whole list in its details, so
// that it fits the screen however many files failed; button Ok.
void showUnwrittenFiles(QWidget* parent, const QStringList& files);

} // namespace sorel
