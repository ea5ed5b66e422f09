#include "reports/export/SorelExporter.h"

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

namespace sorel {

bool SorelExporter::makeFolder(const QString& prefix)
{
    const QString folder = QFileInfo(prefix).absolutePath();
    return QDir().mkpath(folder);
}

bool SorelExporter::writeReportFile(const QString& fileName, const QString& html)
{
    // Written whole or not at all: a failed write leaves any earlier file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    out << html << Qt::endl;
    return out.status() == QTextStream::Ok && file.commit();
}

QString SorelExporter::unwrittenFilesText(const QStringList& files)
{
    return QStringLiteral("These files could not be written:\n") + files.join(QLatin1Char('\n'));
}

QStringList SorelExporter::exportReports(DataMgr* dataMgr, const QString& prefix,
                                         const QList<int>& reportKinds)
{
    QStringList failed;
    if (reportKinds.isEmpty())
        return failed;
    const bool folderMade = makeFolder(prefix);
    for (int kind : reportKinds) {
        SorelReport* report = ReportRegistry::get(kind, IfMissing::GiveNull);
        if (!report)
            continue;
        report->setDataMgr(dataMgr);
        report->run();
        const QString fileName = outputFileName(prefix, {report->shortName}, QStringLiteral("rtf"));
        if (!folderMade || !writeReportFile(fileName, report->html()))
            failed << fileName;
    }
    return failed;
}

QStringList SorelExporter::exportPlots(DataMgr*, const QString& prefix, const QList<int>& plotKinds)
{
    QStringList failed;
    if (plotKinds.isEmpty())
        return failed;
    // Without the folder every image fails, and each is named.
    makeFolder(prefix);
    SorelSettings* settings = SorelSettings::instance();
    for (int kind : plotKinds) {
        SorelPlot* plot = PlotRegistry::get(kind, IfMissing::GiveNull);
        if (!plot)
            continue;
        const int width = settings->value(GraphOutputWidthKey).toInt();
        const int height = settings->value(GraphOutputHeightKey).toInt();
        failed << plot->exportImages(prefix, width, height);
    }
    return failed;
}

} // namespace sorel
