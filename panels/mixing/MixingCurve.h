#pragma once

#include "framework/plot/ZorCurve.h"

#include <QString>
#include <QVector>

// One release group's mixing at a site: for each whole hour of travel time after release, the
// percentage of the group's detections there that arrived in that hour, shifted by an offset.
class MixingCurve : public zor::ZorCurve {
public:
    explicit MixingCurve(const QString& title);

    // Replaces the samples from the travel times of the group's active tags to the site.
    void loadTravelTimes(int groupId, int siteId, int offsetHours);
    // The samples of travel times tt (seconds): hours truncated toward zero; times of hour 0
    // or less count in the total but in no hour.
    void setTravelTimes(const QVector<double>& tt, int offsetHours);
};
