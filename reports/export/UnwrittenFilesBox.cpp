#include "reports/export/UnwrittenFilesBox.h"

#include "framework/mainwindow/Prompter.h"
#include "reports/export/SorelExporter.h"

namespace sorel {

QString unwrittenFilesSummary(const QStringList& files)
{
    const int more = files.size() - UnwrittenFilesShown;
    if (more <= 0)
        return SorelExporter::unwrittenFilesText(files);
    return SorelExporter::unwrittenFilesText(files.mid(0, UnwrittenFilesShown)) +
           QStringLiteral("\n... and %1 more.").arg(more);
}

QString unwrittenFilesDetails(const QStringList& files)
{
    return files.size() > UnwrittenFilesShown ? files.join(QLatin1Char('\n')) : QString();
}

void showUnwrittenFiles(QWidget* parent, const QStringList& files)
{
    zor::prompter().detailedMessage(parent, QMessageBox::Critical,
                                    QStringLiteral("Report Generator"),
                                    unwrittenFilesSummary(files), unwrittenFilesDetails(files),
                                    QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace sorel
