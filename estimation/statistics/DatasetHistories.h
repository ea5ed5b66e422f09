#pragma once

#include <QVector>

#include <functional>
#include <vector>

namespace sorel {

// The detections of one dataset's active tags at the dataset's active sites, read in one pass
// over the dataset's detections in the order they were stored. Every statistics object of the
// dataset (releases, bins, virtual releases) takes its histories from one such read, so the
// detections are walked once however many objects share them.
class DatasetHistories {
public:
    struct Tag {
        int id = 0;
        int binId = 0;
        // 0 for a tag whose bin belongs to no release.
        int releaseId = 0;
        // Detected with code 1 at the dataset's first active site: the tag enters its release's
        // virtual release.
        bool formsVirtualRelease = false;
    };

    // Reads the dataset's active tags and their detections; none before the study database has
    // opened. A read that fails throws std::runtime_error with the database's text: histories
    // are never made from part of the dataset.
    explicit DatasetHistories(int datasetId);
    // The same for the dataset of the release, of the bin.
    static DatasetHistories ofRelease(int releaseId);
    static DatasetHistories ofBin(int binId);

    // The dataset's active sites, in order.
    const QVector<int>& siteIds() const { return siteIds_; }

    // One history per tag that accepts selects and that has a detection at one of siteIds (some
    // of the dataset's active sites): the release code 1, then per site the code of the tag's
    // last detection there, 0 without one. Tags in id order.
    void forEach(const QVector<int>& siteIds, const std::function<bool(const Tag&)>& accepts,
                 const std::function<void(const Tag&, const QVector<int>&)>& take) const;

private:
    void readTags();
    void readDetections();

    int datasetId_;
    QVector<int> siteIds_;
    std::vector<Tag> tags_;
    // Per tag, per active site: the last detection's code, or noDetection.
    std::vector<int> codes_;
};

} // namespace sorel
