/*
 * Reports the files an export failed to write in one critical box. The summary cuts a long list,
 * and the details repeat the whole list only in that case; both test the same limit, so no name is
 * lost between them.
 */
#include "reports/export/UnwrittenFilesBox.h"

#include "framework/mainwindow/Prompter.h"
#include "reports/export/SorelExporter.h"

namespace sorel {

QString unwrittenFilesSummary(const QStringList& files, const QString& reason)
{
    const int more = files.size() - UnwrittenFilesShown;
    if (more <= 0)
        return SorelExporter::unwrittenFilesText(files, reason);
    // The empty reason keeps its line from following the tenth name: 12 files give ten names, then
    // "... and 2 more.", then the reason.
    return SorelExporter::unwrittenFilesText(files.mid(0, UnwrittenFilesShown), QString()) +
           QStringLiteral("\n... and %1 more.").arg(more) +
           SorelExporter::unwrittenReasonLine(reason);
}

QString unwrittenFilesDetails(const QStringList& files, const QString& reason)
{
    if (files.size() <= UnwrittenFilesShown)
        return QString();
    return files.join(QLatin1Char('\n')) + SorelExporter::unwrittenReasonLine(reason);
}

void showUnwrittenFiles(QWidget* parent, const QStringList& files, const QString& reason)
{
    zor::prompter().detailedMessage(
        parent, QMessageBox::Critical, QStringLiteral("Report Generator"),
        unwrittenFilesSummary(files, reason), unwrittenFilesDetails(files, reason), QMessageBox::Ok,
        QMessageBox::Ok);
}

} // namespace sorel
