/*
 * Holds two parallel tables, site ids and bin ids, that addRelease extends together, so one
 * release index is valid in both. Lookups answer -1 for what the map lacks instead of failing, and
 * callers may pass indexes unchecked.
 */
#include "estimation/taglife/ReleaseMap.h"

#include "studydb/queries/BinsController.h"

namespace sorel {

namespace {
int cell(const QVector<QVector<int>>& rows, int row, int column)
{
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
        return -1;
    return rows[row][column];
}
} // namespace

ReleaseMap::~ReleaseMap() = default;

int ReleaseMap::binId(int release, int bin) const
{
    return cell(releaseBinIds_, release, bin);
}

int ReleaseMap::siteId(int release, int site) const
{
    return cell(releaseSiteIds_, release, site);
}

QPair<int, int> ReleaseMap::findBin(int binId) const
{
    for (int release = 0; release < releaseBinIds_.size(); ++release) {
        const int bin = releaseBinIds_[release].indexOf(binId);
        if (bin >= 0)
            return {release, bin};
    }
    return {-1, -1};
}

int ReleaseMap::siteIndex(int release, int siteId) const
{
    if (release < 0 || release >= releaseSiteIds_.size())
        return -1;
    return releaseSiteIds_[release].indexOf(siteId);
}

void ReleaseMap::addRelease(int releaseId, const QVector<int>& siteIds)
{
    releaseSiteIds_.append(siteIds);
    // A negative release id still takes a row, with no bins, so the releases after it keep their
    // index.
    releaseBinIds_.append(releaseId < 0 ? QVector<int>() : BinsController().binIds(releaseId));
}

QVector<int> ReleaseMap::fromRelease(const QVector<int>& siteIds)
{
    QVector<int> row;
    row.reserve(siteIds.size() + 1);
    // Sites 12 and 15 give the row -1, 12, 15: the first active site then has index 1.
    row.append(-1);
    row += siteIds;
    return row;
}

} // namespace sorel
