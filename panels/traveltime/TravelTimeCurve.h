#pragma once

#include "framework/plot/ZorCurve.h"

#include <QString>
#include <QVector>

// The cumulative percentage of one release's detections at one site by whole day of tag age:
// one sample per day with detections, the last at 100 percent.
class TravelTimeCurve : public zor::ZorCurve {
public:
    explicit TravelTimeCurve(const QString& title);

    // Replaces the samples from the detections of the release's active tags at the site (none
    // without detections or after a failed query).
    void loadTravelTimes(int releaseId, int siteId);
    // The samples of tag ages tt (seconds): days truncated toward zero.
    void setTravelTimes(const QVector<double>& tt);
};
