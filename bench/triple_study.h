#pragma once
// The simulated triple-release study the estimation benchmarks share: three releases (V1, R2,
// R3) of fishPerRelease fish each, six detection sites, tags that fail with a vitality process.
#include "tests/estimation/modeled/SimulatedStudy.h"

#include <QString>

namespace bench {

constexpr int fishPerRelease = 1000;
constexpr int failureTimeCount = 80;

SimulatedStudy tripleStudy();
// The same study at another size: tags fish in all, split over the three releases (the first
// release takes what does not divide), at sites detection sites, 6 to 12: the six above, then
// further sites downstream, each two days below the one before.
SimulatedStudy tripleStudy(int tags, int sites);
// The failureTimeCount failure times at the mid quantiles of the tag life, three decimals.
QVector<double> failureTimes();
// Writes failureTimes() one per line, as the tag-life loader reads them.
bool writeFailureTimes(const QString& path);

struct LoadedStudy {
    int datasetId = -1;
    int tagLifeDatasetId = -1;
};
// Writes the study and its failure times into folder and loads them as the application does,
// in the triple design with the virtual release: the design's default release roles, the
// study as the current dataset, every bin mapped to the tag-life dataset. Null on success,
// otherwise what failed.
const char* loadTripleStudy(const QString& folder, LoadedStudy* loaded);
const char* loadTripleStudy(const QString& folder, const SimulatedStudy& study,
                            LoadedStudy* loaded);
// Opens the study database in folder with the tag-life bootstrap iterations given and loads the
// study into it as loadTripleStudy does. Null on success, otherwise what failed.
const char* openTripleStudy(const QString& folder, int tagLifeIterations, LoadedStudy* loaded);
// The capture-history file loadTripleStudy writes into folder.
QString tripleStudyFile(const QString& folder);

} // namespace bench
