#include "studydb/queries/TravelTimeAccumulator.h"

#include "framework/db/SqliteBinder.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "studydb/queries/StudyTables.h"

namespace {

constexpr double secondsPerDay = 86400.0;

double days(qint64 seconds)
{
    return static_cast<double>(seconds) / secondsPerDay;
}

// One statement per table for the whole write; each row binds and steps it.
class RowWriter {
public:
    RowWriter(zor::SqliteDb* db, const zor::DbModel* table)
        : statement_(db), prepared_(db->prepareInsert(table, &statement_) == 0)
    {
    }

    void write(int tagId, int siteId, std::initializer_list<double> values)
    {
        if (!prepared_)
            return;
        {
            zor::SqliteBinder binder(&statement_);
            binder.bindInt(1, tagId);
            binder.bindInt(2, siteId);
            int position = 3;
            for (double value : values)
                binder.bindDouble(position++, value);
        }
        statement_.step();
        statement_.reset();
    }

private:
    zor::SqliteQuery statement_;
    bool prepared_;
};

} // namespace

void TravelTimeAccumulator::add(int tagId, int siteId, qint64 activation, qint64 release,
                                qint64 detection)
{
    if (tagId != lastTagId_) {
        holdTimes_[tagId] = days(release - activation);
        releaseTimes_[tagId] = release;
        lastTagId_ = tagId;
    }
    travelTimes_[qMakePair(tagId, siteId)] = days(detection - release);
}

void TravelTimeAccumulator::clear()
{
    holdTimes_.clear();
    releaseTimes_.clear();
    travelTimes_.clear();
}

double TravelTimeAccumulator::timeToFirstSite(int tagId) const
{
    if (firstSiteId_ < 0)
        return 0.0;
    const auto entry = travelTimes_.constFind(qMakePair(tagId, firstSiteId_));
    if (entry != travelTimes_.constEnd())
        return entry.value();
    return days(-releaseTimes_.value(tagId));
}

void TravelTimeAccumulator::writeTravelTimes()
{
    sorel::StudyTables tables{sorel::PureTravelTimesTable, sorel::TotalTravelTimesTable};
    if (tables.isReady()) {
        RowWriter pure(tables.db(), tables.model(sorel::PureTravelTimesTable));
        RowWriter total(tables.db(), tables.model(sorel::TotalTravelTimesTable));
        for (auto entry = travelTimes_.cbegin(); entry != travelTimes_.cend(); ++entry) {
            const double travel = entry.value();
            if (!(travel > 0.0))
                continue;
            const int tagId = entry.key().first;
            const int siteId = entry.key().second;
            const double toFirstSite = timeToFirstSite(tagId);
            const double hold = holdTimes_.value(tagId);
            pure.write(tagId, siteId, {toFirstSite, travel});
            total.write(tagId, siteId, {hold + toFirstSite, travel + hold});
        }
    }
    writeHoldTimes();
}

void TravelTimeAccumulator::writeHoldTimes()
{
    sorel::StudyTables tables{sorel::HoldTimesTable};
    if (!tables.isReady())
        return;
    RowWriter holds(tables.db(), tables.model(sorel::HoldTimesTable));
    for (auto entry = travelTimes_.cbegin(); entry != travelTimes_.cend(); ++entry) {
        const double travel = entry.value();
        if (!(travel > 0.0))
            continue;
        const int tagId = entry.key().first;
        holds.write(tagId, entry.key().second,
                    {travel, timeToFirstSite(tagId), holdTimes_.value(tagId)});
    }
}
