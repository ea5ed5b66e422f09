/*
 * Tests the path from stored detections to plotted travel times. A view turns a release or group
 * id and a site id into SQL, the reader runs that SQL at once or in the background, and the curves
 * turn the resulting seconds into points by day or hour. The fixture tests that read data load a
 * study first, look up ids by name and set the keys before asking for SQL; the two plain curve
 * tests are given their times by hand.
 */
#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteTransaction.h"
#include "panels/mixing/MixingCurve.h"
#include "panels/traveltime/TravelTimeCurve.h"
#include "panels/traveltime/TravelTimeReader.h"
#include "panels/traveltime/TravelTimeView.h"
#include "studydb/queries/ReleaseGroup.h"
#include "studydb/schema/SorelDB.h"
#include "studydb/settings/StudyType.h"

#include "../fixtures/TagLifeStudyTest.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

QVector<QPointF> samples(const QwtPlotCurve& curve)
{
    QVector<QPointF> out;
    for (size_t i = 0; i < curve.dataSize(); ++i)
        out.append(curve.sample(static_cast<int>(i)));
    return out;
}

constexpr double hour = 3600;

} // namespace

class TravelTimeTest : public TagLifeStudyTest {};

TEST_F(TravelTimeTest, ViewsNameTheSiteFirstAndTheReleaseSecond)
{
    TravelTimeView view;
    // Both keys are plain numbers, so swapped arguments would still compile; the two different
    // values make the SQL show which key went where.
    view.setKeys(2, 5);
    EXPECT_EQ(view.sql(),
              "SELECT `releases`.`id`, `releases`.`name`, `dets`.`time` - "
              "`tags`.`activation_time` AS tt FROM dets JOIN tags ON `dets`.`tag_id` = "
              "`tags`.`id` JOIN bins ON `tags`.`bin_id` = `bins`.`id` JOIN releases ON "
              "`bins`.`release_id` = `releases`.`id` WHERE `dets`.`site_id` = 5 AND "
              "`releases`.`id` = 2 AND `dets`.`time` IS NOT NULL AND `tags`.`activation_time` "
              "IS NOT NULL AND `tags`.`active` = 1 ORDER BY tt");
    GroupTravelTimeView group;
    EXPECT_NE(group.sql().find("WHERE `dets`.`site_id` = -1 AND `groups`.`id` = -1"),
              std::string::npos);
    group.setKeys(3, 7);
    EXPECT_EQ(group.sql(),
              "SELECT `groups`.`id`, `groups`.`name`, `dets`.`time` - `tags`.`release_time` "
              "AS tt FROM dets JOIN tags ON `dets`.`tag_id` = `tags`.`id` JOIN bins ON "
              "`tags`.`bin_id` = `bins`.`id` JOIN releases ON `bins`.`release_id` = "
              "`releases`.`id` JOIN groups_releases ON `releases`.`id` = "
              "`groups_releases`.`release_id` JOIN groups ON `groups_releases`.`group_id` = "
              "`groups`.`id` WHERE `dets`.`site_id` = 7 AND `groups`.`id` = 3 AND "
              "`dets`.`time` IS NOT NULL AND `tags`.`release_time` IS NOT NULL AND "
              "`tags`.`active` = 1 ORDER BY tt");
}

TEST(TravelTimeCurve, CumulativePercentByWholeDayOfTagAge)
{
    // First case: 1 h is day 0, 25 h twice is day 1 and 56 h is day 2, so the running share of the
    // four times is 25, 75 and 100. Second case: days are cut toward zero, not down, so -25 h
    // gives day -1 and -12 h gives day 0.
    const struct {
        QVector<double> tt;
        QVector<QPointF> expected;
    } cases[] = {
        {{1 * hour, 25 * hour, 25 * hour, 56 * hour}, {{0, 25}, {1, 75}, {2, 100}}},
        {{-25 * hour, -12 * hour}, {{-1, 50}, {0, 100}}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        TravelTimeCurve curve(QStringLiteral("Rel"));
        curve.setTravelTimes(c.tt);
        EXPECT_EQ(samples(curve), c.expected);
        EXPECT_EQ(curve.style(), QwtPlotCurve::Lines);
    }
}

TEST(MixingCurve, PercentOfTheGroupByWholeHourAfterRelease)
{
    // Not cumulative: 0.5 h falls in hour 0, two times in hour 1 and one in hour 2. Hour 0 gets no
    // point, yet its time still counts in the total of four, hence 50 and 25 rather than 67 and
    // 33.
    const QVector<double> tt{0.5 * hour, 1.5 * hour, 1.5 * hour, 2.5 * hour};
    MixingCurve curve(QStringLiteral("R2"));
    curve.setTravelTimes(tt, 0);
    EXPECT_EQ(samples(curve), (QVector<QPointF>{{1, 50}, {2, 25}}));
    // The second argument shifts the points along x: hour 1 is drawn at 13 and hour 2 at 14.
    curve.setTravelTimes(tt, 12);
    EXPECT_EQ(samples(curve), (QVector<QPointF>{{13, 50}, {14, 25}}));
    curve.setTravelTimes({}, 0);
    EXPECT_EQ(curve.dataSize(), 0u);
}

TEST_F(TravelTimeTest, CurvesReadTheDetectionsOfTheStudy)
{
    loadStudy(QStringLiteral("single_per_tag.csv"), sorel::SingleReleaseStudy);
    const int release = releaseId(QStringLiteral("Rel1"));
    const int weir = siteId(QStringLiteral("Weir"));
    TravelTimeCurve curve(QStringLiteral("Rel1"));
    curve.loadTravelTimes(release, weir);
    // Must stop here when empty: dataSize() is unsigned, and 0 - 1 would wrap in the index below.
    ASSERT_GT(curve.dataSize(), 0u);
    EXPECT_DOUBLE_EQ(curve.sample(static_cast<int>(curve.dataSize() - 1)).y(), 100);
    // Activation 2010-4-1 8:00, the first detection at the weir 2010-4-3 10:00: day 2.
    EXPECT_EQ(curve.sample(0).x(), 2);

    // A load that finds no detections must clear the points of the load before it.
    curve.loadTravelTimes(release, 9999);
    EXPECT_EQ(curve.dataSize(), 0u);

    // Released 2010-4-2 9:30, at the weir from 10:00 on the next day: hour 24 and later.
    MixingCurve mixing(QStringLiteral("R1"));
    mixing.loadTravelTimes(sorel::R1Group, weir, 0);
    ASSERT_GT(mixing.dataSize(), 0u);
    EXPECT_GE(mixing.sample(0).x(), 24);
}

// Both views read only the detections of active tags (those of the attribute groups chosen),
// read at once, in parts or in the background. At the weir lot A has 12 detections, lot B 5.
TEST_F(TravelTimeTest, ReadsTakeOnlyTheDetectionsOfActiveTags)
{
    loadStudy(QStringLiteral("single_per_tag.csv"), sorel::SingleReleaseStudy);
    const int weir = siteId(QStringLiteral("Weir"));
    TravelTimeView byRelease;
    byRelease.setKeys(releaseId(QStringLiteral("Rel1")), weir);
    GroupTravelTimeView byGroup;
    byGroup.setKeys(sorel::R1Group, weir);
    const std::string lotB =
        "bin_id = " + std::to_string(binId(QStringLiteral("Rel1"), QStringLiteral("B")));
    // The strings are SQL conditions for the tags to switch off: 0 matches no row and leaves 12 +
    // 5 = 17, lot B leaves 12, and 1 matches every tag.
    const struct {
        std::string inactive;
        int detections;
    } cases[] = {{"0", 17}, {lotB, 12}, {"1", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inactive);
        // The cases share one database, so tags switched off by the case before are first switched
        // on again.
        exec("UPDATE tags SET active = 1");
        exec("UPDATE tags SET active = 0 WHERE " + c.inactive);
        for (const TravelTimeView* view : {&byRelease, static_cast<TravelTimeView*>(&byGroup)}) {
            EXPECT_EQ(TravelTimeReader::readNow(view->sql()).size(), c.detections);
            const std::vector<std::string> parts =
                view->sqlInParts(TravelTimeView::lastDetectionId());
            QVector<double> inParts;
            for (const std::string& part : parts)
                inParts += TravelTimeReader::readNow(part);
            EXPECT_EQ(inParts.size(), c.detections);
            TravelTimeReader reader;
            QSignalSpy read(&reader, &TravelTimeReader::travelTimesRead);
            // The outer list holds one entry per wanted result and the inner one its SQL parts, so
            // several parts still come back as a single vector.
            reader.read({parts});
            ASSERT_TRUE(read.wait(30000));
            const auto travelTimes = read.first().first().value<QVector<QVector<double>>>();
            ASSERT_EQ(travelTimes.size(), 1);
            EXPECT_EQ(travelTimes.first().size(), c.detections);
        }
    }
}

TEST_F(TravelTimeTest, ABackgroundReadWaitsForAnOpenTransactionToEnd)
{
    loadStudy(QStringLiteral("single_per_tag.csv"), sorel::SingleReleaseStudy);
    TravelTimeView view;
    view.setKeys(releaseId(QStringLiteral("Rel1")), siteId(QStringLiteral("Weir")));
    const QVector<double> all = TravelTimeReader::readNow(view.sql());
    // An empty baseline would hide a read made too early, since that would find nothing after the
    // delete either.
    ASSERT_FALSE(all.isEmpty());

    zor::SqliteDb* db = SorelDB::instance()->sqliteDb();
    TravelTimeReader reader;
    QSignalSpy read(&reader, &TravelTimeReader::travelTimesRead);
    {
        // As a load's transaction: it holds the connection until it is rolled back.
        zor::SqliteTransaction transaction(db);
        ASSERT_EQ(transaction.begun(), 0);
        // Not committed, but a read on this same connection would already see the empty table.
        ASSERT_EQ(db->exec("DELETE FROM dets"), 0);
        reader.read({{view.sql()}});
        // The read asks to be told when the connection is free, or (wrongly) reads at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return db->idleWanted() || !read.isEmpty(); }, 60000))
            << "The background read neither asked for the free connection nor read";
    }
    // Leaving the block rolls the delete back and frees the connection. The result may have
    // arrived already, and wait() looks only for a further signal, so the spy is checked first.
    ASSERT_TRUE(!read.isEmpty() || read.wait());
    EXPECT_EQ(read.first().first().value<QVector<QVector<double>>>(),
              QVector<QVector<double>>{all});
}

TEST_F(TravelTimeTest, AReadInPartsReadsEveryDetection)
{
    loadStudy(QStringLiteral("single_per_tag.csv"), sorel::SingleReleaseStudy);
    const int release = releaseId(QStringLiteral("Rel1"));
    const int weir = siteId(QStringLiteral("Weir"));
    TravelTimeView view;
    view.setKeys(release, weir);
    const QVector<double> whole = TravelTimeReader::readNow(view.sql());
    const long long last = TravelTimeView::lastDetectionId();
    ASSERT_GT(last, 0);
    const std::vector<std::string> parts = view.sqlInParts(last);
    EXPECT_EQ(parts.size(), 1u);
    EXPECT_NE(parts.front().find("AND `dets`.`id` BETWEEN 0 AND 19999 ORDER BY tt"),
              std::string::npos);
    // Splitting must leave the view itself without an id range, so that sql() still reads
    // everything.
    EXPECT_EQ(view.sql().find("BETWEEN"), std::string::npos);
    QVector<double> inParts;
    for (const std::string& part : parts)
        inParts += TravelTimeReader::readNow(part);
    EXPECT_EQ(inParts, whole);
    // Parts split at their detection ids.
    view.setDetectionIds(0, last / 2);
    QVector<double> split = TravelTimeReader::readNow(view.sql());
    EXPECT_LT(split.size(), whole.size());
    // BETWEEN includes both ends, so the second half starts one past the first; starting at last /
    // 2 would read that detection twice.
    view.setDetectionIds(last / 2 + 1, last);
    split += TravelTimeReader::readNow(view.sql());
    // Each half is ordered by travel time only within itself, so the joined list has to be sorted
    // before it can match the whole.
    std::sort(split.begin(), split.end());
    EXPECT_EQ(split, whole);
}
