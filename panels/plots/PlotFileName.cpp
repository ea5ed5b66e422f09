/*
 * Builds an image file name by joining the parts with underscores, cleaning each selection name
 * but leaving prefix and shortName as given, so a prefix may hold a folder: "out/run", "mix" and
 * "A/B" give "out/run_mix_A_B.png".
 */
#include "panels/plots/PlotFileName.h"

namespace sorel {

QString safeFileNamePart(const QString& name)
{
    QString safe = name;
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    safe.replace(QLatin1Char('\\'), QLatin1Char('_'));
    // Two dots become one underscore, so "A/../B" ends as "A___B"; a single dot stays.
    safe.replace(QStringLiteral(".."), QStringLiteral("_"));
    return safe;
}

QString plotImageFileName(const QString& prefix, const QString& shortName,
                          const QStringList& selection)
{
    QString name = prefix + QLatin1Char('_') + shortName;
    for (const QString& part : selection)
        name += QLatin1Char('_') + safeFileNamePart(part);
    return name + QStringLiteral(".png");
}

} // namespace sorel
