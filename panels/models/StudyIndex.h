#pragma once

#include <QMap>
#include <QString>
#include <QVector>

// The process-wide index of the current dataset's active detection sites and design releases
// with their names. The single- and paired-release constraint grids build their rows (reaches)
// and columns (releases) from it. It keeps what it read last until the next refresh, which the
// main window calls after every update run. GUI thread only.
class StudyIndex {
public:
    enum ParameterKind { Survival = 0, Capture = 1 };

    // The one index, built and refreshed on the first call.
    static StudyIndex* instance();

    // Rereads the dataset, its active sites and design releases with their names, the
    // virtual-release flag and the study type.
    void refresh();

    // 0 survival, 1 capture, any other value all sites; read by columnCount and isLastColumn.
    void setParameterKind(int kind) { parameterKind_ = kind; }
    int parameterKind() const { return parameterKind_; }

    // Reaches of the current kind, n being the number of active sites: survival n - 1 (n - 2
    // with a virtual release), capture n (n - 1), any other kind n.
    int columnCount() const;
    bool isLastColumn(int i) const { return i + 1 == columnCount(); }
    // The reach number of grid row i and the release index of grid column j.
    int siteIndex(int i) const { return i + 1; }
    int releaseIndex(int j) const { return j; }
    int releaseCount() const { return releaseIds_.size(); }
    // The site at position i, or i + 1 with a virtual release (whose point is the first site);
    // empty outside the list.
    QString siteName(int i) const;
    QString releaseName(int j) const;
    // "V1", "R1", "R2", "R3" or "NA" for the release at position j, asked of the database; "NA"
    // where the design's group holds no release.
    QString groupName(int j) const;

    int datasetId() const { return datasetId_; }
    bool usingVirtualRelease() const { return usingVirtualRelease_; }
    int studyType() const { return studyType_; }
    const QVector<int>& siteIds() const { return siteIds_; }
    const QVector<int>& releaseIds() const { return releaseIds_; }

private:
    StudyIndex() = default;

    int datasetId_ = -1;
    bool usingVirtualRelease_ = false;
    int studyType_ = 0;
    int parameterKind_ = Survival;
    QVector<int> siteIds_;
    QMap<int, QString> siteNames_;
    QVector<int> releaseIds_;
    QMap<int, QString> releaseNames_;
};
