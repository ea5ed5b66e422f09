/*
 * Turns travel times in seconds into a curve of hourly percentages. loadTravelTimes only fetches
 * the times and passes them on to setTravelTimes, which does the counting.
 */
#include "panels/mixing/MixingCurve.h"

#include "panels/traveltime/TravelTimeReader.h"
#include "panels/traveltime/TravelTimeView.h"

#include <map>

MixingCurve::MixingCurve(const QString& title)
{
    setTitle(title);
}

void MixingCurve::loadTravelTimes(int groupId, int siteId, int offsetHours)
{
    GroupTravelTimeView view;
    view.setKeys(groupId, siteId);
    setTravelTimes(TravelTimeReader::readNow(view.sql()), offsetHours);
}

void MixingCurve::setTravelTimes(const QVector<double>& tt, int offsetHours)
{
    std::map<int, int> countByHour;
    for (double seconds : tt) {
        const int hours = static_cast<int>(seconds / 3600.0);
        if (hours > 0)
            ++countByHour[hours];
    }
    // Times 1800, 4000, 5000 and 8000 fall in hours 0, 1, 1 and 2; with offset 3 the points are
    // (4, 50) and (5, 25). Hours without arrivals get no point.
    QVector<QPointF> points;
    for (const auto& hour : countByHour)
        points.append(QPointF(hour.first + offsetHours, hour.second * 100.0 / tt.size()));
    setSamples(points);
}
