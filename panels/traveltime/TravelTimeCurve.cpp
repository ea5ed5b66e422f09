/*
 * Turns tag ages in seconds into a cumulative percentage by day, from ages handed in or read at
 * once.
 */
#include "panels/traveltime/TravelTimeCurve.h"

#include "panels/traveltime/TravelTimeReader.h"
#include "panels/traveltime/TravelTimeView.h"

#include <map>

TravelTimeCurve::TravelTimeCurve(const QString& title)
{
    setTitle(title);
}

void TravelTimeCurve::loadTravelTimes(int releaseId, int siteId)
{
    TravelTimeView view;
    view.setKeys(releaseId, siteId);
    setTravelTimes(TravelTimeReader::readNow(view.sql()));
}

void TravelTimeCurve::setTravelTimes(const QVector<double>& tt)
{
    std::map<int, int> countByDay;
    for (double seconds : tt)
        ++countByDay[static_cast<int>(seconds / 86400)];
    QVector<QPointF> points;
    int total = 0;
    // Days come in ascending order: ages 3600, 7200 and 90000 give (0, 66.7) and (1, 100). Empty
    // tt never reaches the division.
    for (const auto& day : countByDay) {
        total += day.second;
        points.append(QPointF(day.first, total * 100.0 / tt.size()));
    }
    setStyle(Lines);
    setSamples(points);
}
