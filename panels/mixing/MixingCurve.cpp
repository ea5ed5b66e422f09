#include "panels/mixing/MixingCurve.h"

#include "framework/db/SqliteDb.h"
#include "framework/db/TableData.h"
#include "panels/traveltime/TravelTimeView.h"
#include "studydb/schema/SorelDB.h"

#include <map>

MixingCurve::MixingCurve(const QString& title)
{
    setTitle(title);
}

void MixingCurve::loadTravelTimes(int groupId, int siteId, int offsetHours)
{
    GroupTravelTimeView view;
    view.setKeys(groupId, siteId);
    zor::TableData result;
    if (zor::SqliteDb* db = SorelDB::instance()->sqliteDb())
        db->queryView(&result, &view);
    QVector<double> tt;
    for (int row = 0; row < result.rows(); ++row)
        tt.append(result.doubleValue(row, 2));
    setTravelTimes(tt, offsetHours);
}

void MixingCurve::setTravelTimes(const QVector<double>& tt, int offsetHours)
{
    std::map<int, int> countByHour;
    for (double seconds : tt) {
        const int hours = static_cast<int>(seconds / 3600.0);
        if (hours > 0)
            ++countByHour[hours];
    }
    QVector<QPointF> points;
    for (const auto& hour : countByHour)
        points.append(QPointF(hour.first + offsetHours, hour.second * 100.0 / tt.size()));
    setSamples(points);
}
