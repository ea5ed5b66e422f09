/*
 * Writes chosen reports and plots to files that share a prefix, and returns the names of those
 * that failed. Each export makes the folder first, then goes through the kinds one by one; a
 * failure is noted and the next kind still runs. Kinds for which the registry gives null are
 * passed over and not listed as failed. Only the first reason is kept, in a form that
 * unwrittenFilesText and unwrittenReasonLine can show.
 */
#include "reports/export/SorelExporter.h"

#include "framework/files/FileWriteError.h"
#include "reports/SorelReport.h"
#include "reports/export/OutputFileName.h"
#include "reports/registry/PlotRegistry.h"
#include "reports/registry/ReportRegistry.h"
#include "reports/registry/SorelPlot.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <filesystem>
#include <system_error>

namespace sorel {

namespace {

// Keeps text in *first when that is given and still empty.
void keepFirst(QString* first, const QString& text)
{
    // Text already there is kept, so one string can serve a report export and then a plot export.
    if (first && first->isEmpty())
        *first = text;
}

} // namespace

bool SorelExporter::makeFolder(const QString& prefix, QString* error)
{
    // The standard library's folder creation, for the system's reason when it fails.
    std::error_code failure;
    // The prefix ends in the start of a file name, which absolutePath() drops: out/Weir makes the
    // folder out. A folder that already exists is no failure.
    std::filesystem::create_directories(
        std::filesystem::u8path(QFileInfo(prefix).absolutePath().toStdString()), failure);
    if (!failure)
        return true;
    *error = QString::fromLocal8Bit(failure.message().c_str());
    return false;
}

bool SorelExporter::writeReportFile(const QString& fileName, const QString& html, QString* error)
{
    // Written whole or not at all: a failed write leaves any earlier file as it was.
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QTextStream out(&file);
        out.setCodec("UTF-8");
        // Qt::endl also flushes the stream, so the status covers the whole text and nothing is
        // left in the buffer when commit() replaces the file.
        out << html << Qt::endl;
        if (out.status() == QTextStream::Ok && file.commit())
            return true;
    }
    if (error)
        *error = zor::fileWriteError(file);
    return false;
}

QString SorelExporter::unwrittenFilesText(const QStringList& files, const QString& reason)
{
    return QStringLiteral("These files could not be written:\n") + files.join(QLatin1Char('\n')) +
           unwrittenReasonLine(reason);
}

QString SorelExporter::unwrittenReasonLine(const QString& reason)
{
    // An empty reason adds nothing, not even the line break.
    if (reason.isEmpty())
        return QString();
    return QStringLiteral("\nWhy the first could not be written: ") + reason;
}

QStringList SorelExporter::exportReports(DataMgr* dataMgr, const QString& prefix,
                                         const QList<int>& reportKinds, QString* firstError)
{
    QStringList failed;
    if (reportKinds.isEmpty())
        return failed;
    QString folderError;
    const bool folderMade = makeFolder(prefix, &folderError);
    for (int kind : reportKinds) {
        SorelReport* report = ReportRegistry::get(kind, IfMissing::GiveNull);
        if (!report)
            continue;
        report->setDataMgr(dataMgr);
        report->run();
        const QString fileName = outputFileName(prefix, {report->shortName}, QStringLiteral("rtf"));
        // Starts as the folder's reason: without a folder the write is not tried and that reason
        // stands; otherwise a failed writeReportFile puts its own in.
        QString error = folderError;
        if (!folderMade || !writeReportFile(fileName, report->html(), &error)) {
            failed << fileName;
            keepFirst(firstError, error);
        }
    }
    return failed;
}

QStringList SorelExporter::exportPlots(DataMgr*, const QString& prefix, const QList<int>& plotKinds,
                                       QString* firstError)
{
    QStringList failed;
    if (plotKinds.isEmpty())
        return failed;
    // Without the folder every image fails, and each is named; the folder's failure is why.
    QString folderError;
    const bool folderMade = makeFolder(prefix, &folderError);
    SorelSettings* settings = SorelSettings::instance();
    for (int kind : plotKinds) {
        SorelPlot* plot = PlotRegistry::get(kind, IfMissing::GiveNull);
        if (!plot)
            continue;
        const int width = settings->value(GraphOutputWidthKey).toInt();
        const int height = settings->value(GraphOutputHeightKey).toInt();
        plot->takeExportError(); // a failure of an earlier save is not this export's
        const QStringList images = plot->exportImages(prefix, width, height);
        const QString error = plot->takeExportError();
        // The list holds the images that could not be written, so an empty one means nothing to
        // report.
        if (!images.isEmpty()) {
            failed << images;
            keepFirst(firstError, folderMade ? error : folderError);
        }
    }
    return failed;
}

} // namespace sorel
