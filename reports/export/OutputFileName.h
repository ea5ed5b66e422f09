#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace sorel {

// Every name of an output file is built here: report files, plot images, the prefixes of the
// report generator, the multi-run mode and Save As. Names from the study (datasets, sites,
// releases, groups) are made safe first, so every file stays in the folder the user chose.

// A name from the study made safe as part of a file name: "/", "\\" and ".." become "_".
QString safeFileNamePart(const QString& name);

// The dataset's name up to its first "." (the whole name without one), made safe; empty for a
// dataset that does not exist.
QString datasetBaseName(int datasetId);

// The prefix of a dataset's outputs: folder + separator + the dataset's base name.
QString outputPrefix(const QString& folder, const QString& datasetBaseName,
                     QChar separator = QLatin1Char('/'));

// prefix + "_" + each part made safe, joined by "_": the prefix of a multi-run group, or a
// file name without its suffix.
QString prefixedName(const QString& prefix, const QStringList& parts);

// prefixedName(prefix, parts) + "." + suffix: prefix_Cjs.rtf, prefix_Mixing_Weir.png.
QString outputFileName(const QString& prefix, const QStringList& parts, const QString& suffix);

} // namespace sorel
