#include "panels/traveltime/TravelTimeCurve.h"

#include "framework/db/SqliteDb.h"
#include "framework/db/TableData.h"
#include "panels/traveltime/TravelTimeView.h"
#include "studydb/schema/SorelDB.h"

#include <map>

TravelTimeCurve::TravelTimeCurve(const QString& title)
{
    setTitle(title);
}

void TravelTimeCurve::loadTravelTimes(int releaseId, int siteId)
{
    TravelTimeView view;
    view.setKeys(releaseId, siteId);
    zor::TableData result;
    if (zor::SqliteDb* db = SorelDB::instance()->sqliteDb())
        db->queryView(&result, &view);
    QVector<double> tt;
    for (int row = 0; row < result.rows(); ++row)
        tt.append(result.doubleValue(row, 2));
    setTravelTimes(tt);
}

void TravelTimeCurve::setTravelTimes(const QVector<double>& tt)
{
    std::map<int, int> countByDay;
    for (double seconds : tt)
        ++countByDay[static_cast<int>(seconds / 86400)];
    QVector<QPointF> points;
    int total = 0;
    for (const auto& day : countByDay) {
        total += day.second;
        points.append(QPointF(day.first, total * 100.0 / tt.size()));
    }
    setStyle(Lines);
    setSamples(points);
}
