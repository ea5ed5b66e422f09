#include "panels/traveltime/TravelTimeCurve.h"

#include "panels/traveltime/TravelTimeReader.h"
#include "panels/traveltime/TravelTimeView.h"

#include <map>

TravelTimeCurve::TravelTimeCurve(const QString& title)
{
    setTitle(title);
}

namespace {

// Detections per part of a read: a few milliseconds of the connection each.
constexpr long long detectionsPerPart = 20000;

} // namespace

std::vector<std::string> TravelTimeCurve::travelTimesSqlInParts(int releaseId, int siteId,
                                                                 long long lastDetectionId)
{
    TravelTimeView view;
    view.setKeys(releaseId, siteId);
    std::vector<std::string> parts;
    for (long long first = 0; first <= lastDetectionId; first += detectionsPerPart) {
        view.setDetectionIds(first, first + detectionsPerPart - 1);
        parts.push_back(view.sql());
    }
    return parts;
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
    for (const auto& day : countByDay) {
        total += day.second;
        points.append(QPointF(day.first, total * 100.0 / tt.size()));
    }
    setStyle(Lines);
    setSamples(points);
}
