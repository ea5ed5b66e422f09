#include "../support/StudyDbTest.h"

#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteTransaction.h"
#include "framework/db/TableData.h"
#include "studydb/queries/TravelTimeAccumulator.h"
#include "studydb/queries/TravelTimeData.h"

#include <QMap>
#include <QPair>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace {

constexpr qint64 day = 86400;
constexpr qint64 april2010 = 1270108800; // 2010-04-01 08:00 UTC
constexpr qint64 year2040 = 2208988800;  // beyond 32-bit seconds

class TravelTimesTest : public StudyDbTest {
protected:
    // Rows of a time table, each as its cells after id joined by blanks, in
    // (tag, site) order.
    QStringList rows(const std::string& table)
    {
        zor::TableData data(db(), "SELECT * FROM " + table + " ORDER BY tag_id, site_id");
        QStringList result;
        for (int row = 0; row < data.rows(); ++row) {
            QStringList cells;
            for (int column = 1; column < data.columns(); ++column)
                cells << QString::number(data.doubleValue(row, column), 'g', 15);
            result << cells.join(QLatin1Char(' '));
        }
        return result;
    }
};

// Tag 1: activated two days before its release, detected one day after release
// at the first site 11, not at site 12, and 3.5 days after release at site 13.
// Tag 2: not detected at the first site, detected two days after release at 13.
TEST_F(TravelTimesTest, WorkedExampleOfTheThreeTables)
{
    const qint64 release1 = april2010;
    const qint64 release2 = april2010 + day / 2;
    TravelTimeAccumulator accumulator;
    accumulator.add(1, 11, release1 - 2 * day, release1, release1 + day);
    accumulator.add(1, 12, release1 - 2 * day, release1, 0);
    accumulator.add(1, 13, release1 - 2 * day, release1, release1 + 7 * day / 2);
    accumulator.add(2, 11, release2 - day, release2, 0);
    accumulator.add(2, 13, release2 - day, release2, release2 + 2 * day);
    accumulator.setFirstSiteId(11);
    accumulator.writeTravelTimes();

    const QString v2 = QString::number(-release2 / double(day), 'g', 15);
    const QString v2Total = QString::number(1.0 - release2 / double(day), 'g', 15);
    EXPECT_EQ(QStringList({"1 11 1 1", "1 13 1 3.5", "2 13 " + v2 + " 2"}),
              rows("pure_travel_times"));
    EXPECT_EQ(QStringList({"1 11 3 3", "1 13 3 5.5", "2 13 " + v2Total + " 3"}),
              rows("total_travel_times"));
    EXPECT_EQ(QStringList({"1 11 1 1 2", "1 13 3.5 1 2", "2 13 2 " + v2 + " 1"}),
              rows("hold_times"));
}

TEST_F(TravelTimesTest, DetectionAtTheSecondOfReleaseGivesNoRows)
{
    TravelTimeAccumulator accumulator;
    accumulator.add(1, 11, april2010 - day, april2010, april2010);
    accumulator.writeTravelTimes();
    EXPECT_EQ(0, rowCount("pure_travel_times"));
    EXPECT_EQ(0, rowCount("total_travel_times"));
    EXPECT_EQ(0, rowCount("hold_times"));
}

TEST_F(TravelTimesTest, WithoutFirstSiteTheTimeToVirtualIsZero)
{
    TravelTimeAccumulator accumulator;
    accumulator.add(1, 11, april2010 - day, april2010, april2010 + day);
    // A later detection at the same cell replaces the earlier one.
    accumulator.add(1, 11, april2010 - day, april2010, april2010 + 2 * day);
    accumulator.writeTravelTimes();
    EXPECT_EQ(QStringList({"1 11 0 2"}), rows("pure_travel_times"));
    EXPECT_EQ(QStringList({"1 11 1 3"}), rows("total_travel_times"));
}

TEST_F(TravelTimesTest, HoldTimeIsTakenAgainWhenATagComesBack)
{
    TravelTimeAccumulator accumulator;
    accumulator.add(1, 11, april2010 - day, april2010, april2010 + day);
    accumulator.add(2, 11, april2010 - day, april2010, april2010 + day);
    accumulator.add(1, 12, april2010 - 3 * day, april2010, april2010 + day);
    accumulator.writeTravelTimes();
    EXPECT_EQ(QStringList({"1 11 1 0 3", "1 12 1 0 3", "2 11 1 0 1"}), rows("hold_times"));
}

TEST_F(TravelTimesTest, TagWithoutARowAtTheFirstSiteCountsAsNotDetectedThere)
{
    TravelTimeAccumulator accumulator;
    accumulator.add(1, 12, april2010 - day, april2010, april2010 + day);
    accumulator.setFirstSiteId(11);
    accumulator.writeTravelTimes();
    const QString v = QString::number(-april2010 / double(day), 'g', 15);
    EXPECT_EQ(QStringList({"1 12 " + v + " 1"}), rows("pure_travel_times"));
}

TEST_F(TravelTimesTest, DatesBeyond2038KeepTheirDifferences)
{
    TravelTimeAccumulator accumulator;
    accumulator.add(1, 11, year2040, year2040 + day, year2040 + day + day / 2);
    accumulator.writeTravelTimes();
    EXPECT_EQ(QStringList({"1 11 0.5 0 1"}), rows("hold_times"));
}

TEST_F(TravelTimesTest, ClearKeepsTheFirstSite)
{
    TravelTimeAccumulator accumulator;
    accumulator.add(1, 11, april2010 - day, april2010, april2010 + day);
    accumulator.setFirstSiteId(11);
    accumulator.clear();
    accumulator.writeTravelTimes();
    EXPECT_EQ(0, rowCount("hold_times"));
    EXPECT_EQ(11, accumulator.firstSiteId());
}

// The three tables as the plain per-cell maps of the rule give them: the hold
// time taken whenever the tag differs from the previous call's, a later cell
// replacing an earlier one, rows in (tag, site) order for positive travel times.
class ReferenceTimes {
public:
    void add(int tag, int site, qint64 activation, qint64 release, qint64 detection)
    {
        if (tag != lastTag_) {
            hold_[tag] = (release - activation) / double(day);
            release_[tag] = release;
            lastTag_ = tag;
        }
        travel_[qMakePair(tag, site)] = (detection - release) / double(day);
    }
    void clear()
    {
        hold_.clear();
        release_.clear();
        travel_.clear();
    }

    // pure, total and hold rows, each as its cells after id joined by blanks.
    QStringList rows(const std::string& table, int firstSite) const
    {
        QStringList result;
        for (auto cell = travel_.cbegin(); cell != travel_.cend(); ++cell) {
            const double t = cell.value();
            if (!(t > 0.0))
                continue;
            const int tag = cell.key().first;
            double v = 0.0;
            if (firstSite >= 0) {
                const auto first = travel_.constFind(qMakePair(tag, firstSite));
                v = first != travel_.cend() ? first.value()
                                            : (0 - release_.value(tag)) / double(day);
            }
            const double h = hold_.value(tag);
            QList<double> cells{double(tag), double(cell.key().second)};
            if (table == "pure_travel_times")
                cells << v << t;
            else if (table == "total_travel_times")
                cells << h + v << t + h;
            else
                cells << t << v << h;
            QStringList texts;
            for (double value : cells)
                texts << QString::number(value, 'g', 15);
            result << texts.join(QLatin1Char(' '));
        }
        return result;
    }

private:
    int lastTag_ = -1;
    QMap<int, double> hold_;
    QMap<int, qint64> release_;
    QMap<QPair<int, int>, double> travel_;
};

// Calls in a scrambled order: tags that come back after others, sites met in
// descending and mixed id order, cells written twice, tags without a cell at the
// first site, detections before, at and after release. The rows written, in the
// order written, are those of the plain per-cell rule.
TEST_F(TravelTimesTest, RowsWrittenAreThoseOfThePerCellRule)
{
    const int sites[] = {20, 5, 12, 9, 31};
    for (const int firstSite : {-1, 9, 20, 77}) {
        for (const std::string table : {"pure_travel_times", "total_travel_times", "hold_times"})
            exec("DELETE FROM " + table);
        TravelTimeAccumulator accumulator;
        ReferenceTimes reference;
        unsigned long long state = 12345u + unsigned(firstSite);
        const auto next = [&state](unsigned range) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            return unsigned(state >> 33) % range;
        };
        for (int call = 0; call < 4000; ++call) {
            if (call == 1500) {
                accumulator.clear(); // what was added before is gone
                reference.clear();
            }
            // Runs of one tag, sometimes a tag seen long before.
            const int tag = next(4) == 0 ? int(next(300)) : call / 7;
            const int site = sites[next(5)];
            const qint64 release = april2010 + qint64(next(1000)) * 3600;
            const qint64 activation = release - qint64(next(200)) * 1800;
            const unsigned kind = next(6);
            const qint64 detection = kind == 0   ? 0
                                     : kind == 1 ? -1
                                     : kind == 2 ? release
                                                 : release + qint64(next(500000)) - 100000;
            accumulator.add(tag, site, activation, release, detection);
            reference.add(tag, site, activation, release, detection);
        }
        accumulator.setFirstSiteId(firstSite);
        {
            zor::SqliteTransaction load(db()); // as inside a load: one commit
            ASSERT_EQ(0, load.begun());
            accumulator.writeTravelTimes();
            ASSERT_EQ(0, load.commit());
        }
        for (const std::string table : {"pure_travel_times", "total_travel_times", "hold_times"}) {
            zor::TableData data(db(), "SELECT * FROM " + table + " ORDER BY id");
            QStringList written;
            for (int row = 0; row < data.rows(); ++row) {
                QStringList cells;
                for (int column = 1; column < data.columns(); ++column)
                    cells << QString::number(data.doubleValue(row, column), 'g', 15);
                written << cells.join(QLatin1Char(' '));
            }
            const QStringList expected = reference.rows(table, firstSite);
            EXPECT_GT(expected.size(), 500) << table;
            EXPECT_EQ(expected, written) << table << " first site " << firstSite;
        }
    }
}

// A virtual release V (its bin vBin) and an actual release A (bin aBin); sites
// first and next. Times are written straight into the tables.
class TravelTimeDataTest : public StudyDbTest {
protected:
    void SetUp() override
    {
        StudyDbTest::SetUp();
        dataset = addDataset(QStringLiteral("d"));
        virtualRelease = addRelease(dataset, QStringLiteral("V"));
        actualRelease = addRelease(dataset, QStringLiteral("A"));
        vBin = addBin(virtualRelease, QStringLiteral("L"));
        aBin = addBin(actualRelease, QStringLiteral("L"));
        first = addSite(dataset, 1, QStringLiteral("first"));
        next = addSite(dataset, 2, QStringLiteral("next"));
    }

    // A fish of the bin with its three time rows at the site, as the loader writes
    // them from its travel time, time to the first site and hold time.
    void addFish(int bin, int site, double time, double toVirtual, double hold, bool active = true)
    {
        const int tag = addTag(dataset, bin,
                               QStringLiteral("G%1").arg(tags++, 8, 10, QLatin1Char('0')), active);
        insert("INSERT INTO hold_times (tag_id, site_id, time, time_to_virtual, hold_time) "
               "VALUES (?, ?, ?, ?, ?)",
               {tag, site, time, toVirtual, hold});
        insert("INSERT INTO pure_travel_times (tag_id, site_id, time_to_virtual, time) "
               "VALUES (?, ?, ?, ?)",
               {tag, site, toVirtual, time});
        insert("INSERT INTO total_travel_times (tag_id, site_id, time_to_virtual, time) "
               "VALUES (?, ?, ?, ?)",
               {tag, site, toVirtual + hold, time + hold});
    }

    int dataset = 0, virtualRelease = 0, actualRelease = 0, vBin = 0, aBin = 0, first = 0, next = 0;
    int tags = 1;
};

TEST_F(TravelTimeDataTest, VirtualKeysNeedAPositiveTimeToTheVirtualRelease)
{
    addFish(vBin, next, 3.0, 1.0, 2.0);
    addFish(vBin, next, 4.0, -100.0, 7.0);     // not detected at the first site
    addFish(vBin, next, -50.0, 1.0, 9.0);      // not detected here
    addFish(vBin, next, 5.0, 1.0, 8.0, false); // inactive
    TravelTimeData data(first, {virtualRelease});
    EXPECT_EQ(QVector<int>({vBin}), data.virtualBinIds());

    EXPECT_EQ(QVector<double>({2.0}), data.holdTimes(vBin, next));
    EXPECT_EQ(QVector<double>({5.0}), data.totalTravelTimes(vBin, next));
    EXPECT_EQ(QVector<double>({3.0}), data.totalTimesToVirtual(vBin, next));
    EXPECT_EQ(QVector<double>({3.0}), data.pureTravelTimes(virtualRelease, next));
    EXPECT_EQ(QVector<double>({1.0}), data.pureTimesToVirtual(virtualRelease, next));
}

TEST_F(TravelTimeDataTest, OtherKeysNeedOnlyAPositiveTime)
{
    addFish(aBin, next, 3.0, -100.0, 2.0);
    addFish(aBin, next, -50.0, 1.0, 4.0);
    addFish(vBin, first, 1.0, 1.0, 6.0); // the first site is never a virtual key
    TravelTimeData data(first, {virtualRelease});
    EXPECT_EQ(QVector<double>({2.0}), data.holdTimes(aBin, next));
    EXPECT_EQ(QVector<double>({5.0}), data.totalTravelTimes(aBin, next));
    EXPECT_TRUE(data.totalTimesToVirtual(aBin, next).isEmpty());
    EXPECT_EQ(QVector<double>({3.0}), data.pureTravelTimes(actualRelease, next));
    EXPECT_TRUE(data.pureTimesToVirtual(actualRelease, next).isEmpty());
    EXPECT_EQ(QVector<double>({6.0}), data.holdTimes(vBin, first));
    EXPECT_TRUE(data.totalTimesToVirtual(vBin, first).isEmpty());
}

// Rows written out of tag order, a tag with two rows at one site (it came back): hold times
// come in tag order, each tag's rows as written; travel times as written.
TEST_F(TravelTimeDataTest, HoldTimesComeInTagOrderTravelTimesAsWritten)
{
    const int early = addTag(dataset, aBin, QStringLiteral("G1"), true);
    const int late = addTag(dataset, aBin, QStringLiteral("G2"), true);
    const struct {
        int tag;
        double time, hold;
    } rows[] = {{late, 1.0, 1.0}, {early, 2.0, 3.0}, {early, 4.0, 5.0}};
    for (const auto& row : rows) {
        insert("INSERT INTO hold_times (tag_id, site_id, time, time_to_virtual, hold_time) "
               "VALUES (?, ?, ?, 0, ?)",
               {row.tag, next, row.time, row.hold});
        for (const char* table : {"pure_travel_times", "total_travel_times"})
            insert(std::string("INSERT INTO ") + table +
                       " (tag_id, site_id, time_to_virtual, time) VALUES (?, ?, 0, ?)",
                   {row.tag, next, row.time});
    }
    TravelTimeData data(-1, {});
    EXPECT_EQ(QVector<double>({3.0, 5.0, 1.0}), data.holdTimes(aBin, next));
    EXPECT_EQ(QVector<double>({1.0, 2.0, 4.0}), data.totalTravelTimes(aBin, next));
    EXPECT_EQ(QVector<double>({1.0, 2.0, 4.0}), data.pureTravelTimes(actualRelease, next));
}

// A table is read whole at its first use: keys asked for later keep the rows read then.
TEST_F(TravelTimeDataTest, EachTableIsReadOnceForEveryKey)
{
    addFish(aBin, next, 1.0, 0.0, 3.0);
    addFish(aBin, first, 2.0, 0.0, 1.0);
    TravelTimeData data(-1, {});
    EXPECT_EQ(QVector<double>({3.0}), data.holdTimes(aBin, next));
    EXPECT_EQ(QVector<double>({4.0}), data.totalTravelTimes(aBin, next));
    EXPECT_EQ(QVector<double>({1.0}), data.pureTravelTimes(actualRelease, next));
    for (const char* table : {"hold_times", "pure_travel_times", "total_travel_times"})
        exec(std::string("DELETE FROM ") + table);
    EXPECT_EQ(QVector<double>({1.0}), data.holdTimes(aBin, first));
    EXPECT_EQ(QVector<double>({3.0}), data.totalTravelTimes(aBin, first));
    EXPECT_EQ(QVector<double>({2.0}), data.pureTravelTimes(actualRelease, first));
    EXPECT_TRUE(data.holdTimes(vBin, next).isEmpty());
}

// A table whose read fails part way gives none of its times: the accessor throws the database's
// text, and once the table reads again the same object gives every fish.
TEST_F(TravelTimeDataTest, AReadThatFailsPartWayGivesNoTimes)
{
    for (double time : {1.0, 2.0, 3.0, 4.0, 5.0})
        addFish(aBin, next, time, 0.0, 10.0);
    TravelTimeData data(-1, {});
    const struct {
        const char* table;
        std::function<const QVector<double>&()> times;
        QVector<double> all;
    } cases[] = {
        {"hold_times",
         [&]() -> const QVector<double>& { return data.holdTimes(aBin, next); },
         {10.0, 10.0, 10.0, 10.0, 10.0}},
        {"total_travel_times",
         [&]() -> const QVector<double>& { return data.totalTravelTimes(aBin, next); },
         {11.0, 12.0, 13.0, 14.0, 15.0}},
        {"pure_travel_times",
         [&]() -> const QVector<double>& { return data.pureTravelTimes(actualRelease, next); },
         {1.0, 2.0, 3.0, 4.0, 5.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        failReadsAtFourthRow(c.table, "time");
        try {
            c.times();
            ADD_FAILURE() << "times of part of the table";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ("integer overflow", e.what());
        }
        restoreTable(c.table);
        EXPECT_EQ(c.all, c.times());
    }
}

TEST_F(TravelTimeDataTest, WithoutVirtualReleaseNoKeyIsVirtual)
{
    addFish(vBin, next, 3.0, -1.0, 2.0);
    TravelTimeData data(-1, {});
    EXPECT_EQ(QVector<double>({5.0}), data.totalTravelTimes(vBin, next));
    EXPECT_TRUE(data.totalTimesToVirtual(vBin, next).isEmpty());
    EXPECT_TRUE(data.virtualBinIds().isEmpty());
}

} // namespace
