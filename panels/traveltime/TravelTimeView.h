#pragma once

#include "framework/db/DbView.h"

#include <string>
#include <vector>

// The detections of one release's active tags at one site with their times since the tag's
// activation (tt, seconds): rows of release id, release name and tt, ascending tt. Keys are -1
// until set.
class TravelTimeView : public zor::DbView {
public:
    // first: the release id (the release-group code in GroupTravelTimeView); second: the site id.
    void setKeys(int first, int second);
    // Only the detections whose id lies in [first, last]: a read in parts. All by default.
    void setDetectionIds(long long first, long long last);
    // The statements of a read in parts: one per range of detection ids, up to lastDetectionId
    // (each a few milliseconds of the connection), whatever range the view reads itself.
    std::vector<std::string> sqlInParts(long long lastDetectionId) const;
    // The largest detection id, 0 without detections.
    static long long lastDetectionId();
    // Empty before the study database has opened.
    std::string sql() const override;

protected:
    // SELECT ... WHERE ... with the view's conditions but the detections' range, ending in a
    // space; empty before the study database has opened.
    virtual std::string selection() const;

    int firstKey_ = -1;
    int secondKey_ = -1;

private:
    static std::string detectionIdColumn();
    // "AND <detectionId> BETWEEN first AND last ".
    static std::string idRangeCondition(const std::string& detectionId, long long first,
                                        long long last);

    long long firstDetectionId_ = -1;
    long long lastDetectionId_ = -1;
};

// The detections of one release group's active tags (1 V1, 2 R1, 3 R2, 4 R3) at one site with
// their travel times since release (tt, seconds): rows of group code, group name and tt,
// ascending tt.
class GroupTravelTimeView : public TravelTimeView {
protected:
    std::string selection() const override;
};
