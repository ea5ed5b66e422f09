#pragma once

#include <QString>
#include <QStringList>

namespace sorel {

// A name from the study (site, release, dataset) made safe as part of a file name: "/", "\\"
// and ".." become "_", so the file stays in the folder the user chose.
QString safeFileNamePart(const QString& name);

// prefix + "_" + shortName + "_" + the safe selection names joined by "_" + ".png".
QString plotImageFileName(const QString& prefix, const QString& shortName,
                          const QStringList& selection);

} // namespace sorel
