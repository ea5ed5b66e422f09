/*
 * Builds output names in steps, from folder and dataset to prefix, parts and suffix. The folder,
 * prefix and suffix are used as given; study names are made safe before they are joined.
 */
#include "reports/export/OutputFileName.h"

#include "studydb/queries/DatasetsController.h"

namespace sorel {

QString safeFileNamePart(const QString& name)
{
    QString safe = name;
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    safe.replace(QLatin1Char('\\'), QLatin1Char('_'));
    // Separators are already gone: ../x became .._x and now becomes __x.
    safe.replace(QStringLiteral(".."), QStringLiteral("_"));
    return safe;
}

QString datasetBaseName(int datasetId)
{
    const QString name = DatasetsController().name(datasetId);
    // Weir.2.db gives Weir, and .db gives an empty name.
    return safeFileNamePart(name.section(QLatin1Char('.'), 0, 0));
}

QString outputPrefix(const QString& folder, const QString& datasetBaseName, QChar separator)
{
    return folder + separator + datasetBaseName;
}

QString prefixedName(const QString& prefix, const QStringList& parts)
{
    QString name = prefix;
    for (const QString& part : parts)
        name += QLatin1Char('_') + safeFileNamePart(part);
    return name;
}

QString outputFileName(const QString& prefix, const QStringList& parts, const QString& suffix)
{
    return prefixedName(prefix, parts) + QLatin1Char('.') + suffix;
}

} // namespace sorel
