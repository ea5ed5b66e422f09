#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>

#include <map>
#include <memory>

namespace sorel {

class SurvivalFunction;
class TagLifeCurveSet;

// The tag-life datasets of the study, one row per dataset in ascending id, each with the curve
// set that holds its failure times and the working copy of its curve type and truncation. The
// applied copy lives in the settings tag_life_curve and tag_life_truncation (maps from the id
// in decimal to an int). Source of the survival functions the tag-life correction uses. GUI
// thread only: the curves are attached to the panel's plots.
class TagLifeWidgetModel : public QAbstractListModel {
    Q_OBJECT

public:
    TagLifeWidgetModel();
    ~TagLifeWidgetModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the dataset name; background white; alignment left.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Null when the id has no set.
    TagLifeCurveSet* curveSet(int tagLifeDatasetId) const;
    // 0 when the row has no dataset.
    int tagLifeDatasetId(int row) const;
    QList<int> tagLifeDatasetIds() const;

    // The stored forms of the working copy.
    QVariantMap curveTypes() const;
    QVariantMap truncations() const;
    // Every set takes the value of its key, 0 when absent. Nothing is refitted.
    void setCurveTypes(const QVariantMap& types);
    void setTruncations(const QVariantMap& truncations);

    // Applies the working copy; an empty model writes nothing.
    void saveToSettings();
    // Discards the working copy.
    void restoreFromSettings();
    // Whether an entry of the stored maps differs from, or is missing in, the working copy.
    bool isModified() const;

    // Deletes every curve set (and forgets the survival functions they owned); no rows then.
    void clear();
    // Writes the working copy, rebuilds the rows and failure times from the study, restores
    // the stored choices and writes them again (so datasets gone leave the stored maps).
    void reload();

    // The fitted survival function of every dataset with a curve chosen, keyed by tag-life
    // dataset id, for DataMgr::setSurvivalFunctions (which copies them). Unapplied edits are
    // discarded first, and a set whose fitted curves were built for another type or truncation
    // is rebuilt, so the result always follows the applied choices. A dataset whose fit fails
    // is left out. The pointers stay valid until that set's curves are rebuilt or cleared.
    // Must be called on the GUI thread; on another thread nothing is fitted and the result of
    // the last call on the GUI thread is returned.
    const std::map<int, const SurvivalFunction*>& survivalFunctions();

signals:
    void modelChanged();

private:
    std::map<int, std::unique_ptr<TagLifeCurveSet>> curveSets_;
    std::map<int, int> rows_;
    std::map<int, const SurvivalFunction*> survivalFunctions_;
};

} // namespace sorel
