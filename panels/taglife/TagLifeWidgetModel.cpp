/*
 * Keeps one curve set per tag-life dataset and reconciles two copies of the user's choices: the
 * working copy held in the sets and the applied copy in the settings. reload() builds the sets
 * from the study and carries the choices over by way of the settings, since the old sets are
 * destroyed on the way. survivalFunctions() goes back to the applied copy before it hands out
 * pointers into the sets. Those pointers die with the sets, so their map is emptied first wherever
 * the sets are.
 */
#include "panels/taglife/TagLifeWidgetModel.h"

#include "panels/taglife/TagLifeCurve.h"
#include "panels/taglife/TagLifeCurveSet.h"
#include "studydb/queries/TagLifeDataController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/TagLifeCurveType.h"

#include <QColor>
#include <QCoreApplication>
#include <QThread>

namespace sorel {
namespace {

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no GUI thread to compare with, and the answer is
    // false.
    return app && QThread::currentThread() == app->thread();
}

QVariantMap storedMap(int key)
{
    return SorelSettings::instance()->value(key).toMap();
}

// Whether every entry of stored has an equal value in current.
bool covers(const QVariantMap& current, const QVariantMap& stored)
{
    // Extra entries of current do not count: stored {"3": 1} is covered by current {"3": 1, "5":
    // 2}, and an empty stored map is covered by anything.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const auto found = current.constFind(it.key());
        if (found == current.cend() || found.value() != it.value())
            return false;
    }
    return true;
}

} // namespace

TagLifeWidgetModel::TagLifeWidgetModel()
{
    // The model is still empty here, so the save that opens reload() writes nothing and the stored
    // choices survive to be restored.
    reload();
}

TagLifeWidgetModel::~TagLifeWidgetModel() = default;

int TagLifeWidgetModel::rowCount(const QModelIndex&) const
{
    return static_cast<int>(curveSets_.size());
}

QVariant TagLifeWidgetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        // A row without a dataset yields id 0, for which the lookup finds no set unless a dataset
        // has that id.
        const TagLifeCurveSet* set = curveSet(tagLifeDatasetId(index.row()));
        return set ? QVariant(set->name()) : QVariant();
    }
    case Qt::BackgroundRole:
        return QColor(Qt::white);
    case Qt::TextAlignmentRole:
        return 1;
    default:
        return QVariant();
    }
}

QVariant TagLifeWidgetModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

TagLifeCurveSet* TagLifeWidgetModel::curveSet(int tagLifeDatasetId) const
{
    // A lookup with operator[] would insert a null set, which the loops over curveSets_ would then
    // dereference.
    const auto it = curveSets_.find(tagLifeDatasetId);
    return it == curveSets_.end() ? nullptr : it->second.get();
}

int TagLifeWidgetModel::tagLifeDatasetId(int row) const
{
    const auto it = rows_.find(row);
    return it == rows_.end() ? 0 : it->second;
}

QList<int> TagLifeWidgetModel::tagLifeDatasetIds() const
{
    QList<int> ids;
    for (const auto& entry : curveSets_)
        ids.append(entry.first);
    return ids;
}

QVariantMap TagLifeWidgetModel::curveTypes() const
{
    QVariantMap map;
    for (const auto& entry : curveSets_)
        map.insert(QString::number(entry.first, 10), entry.second->curveType());
    return map;
}

QVariantMap TagLifeWidgetModel::truncations() const
{
    QVariantMap map;
    for (const auto& entry : curveSets_)
        map.insert(QString::number(entry.first, 10), entry.second->truncation());
    return map;
}

void TagLifeWidgetModel::setCurveTypes(const QVariantMap& types)
{
    // The loop runs over the sets and not over types, so entries for datasets that no longer exist
    // are ignored and a set without an entry falls back to NoCurve.
    for (const auto& entry : curveSets_)
        entry.second->setCurveType(types.value(QString::number(entry.first, 10), NoCurve).toInt());
}

void TagLifeWidgetModel::setTruncations(const QVariantMap& truncations)
{
    for (const auto& entry : curveSets_)
        entry.second->setTruncation(truncations.value(QString::number(entry.first, 10), 0).toInt());
}

void TagLifeWidgetModel::saveToSettings()
{
    const QVariantMap types = curveTypes();
    // Without this test an empty model would overwrite the choices stored for the study's
    // datasets.
    if (!types.isEmpty())
        SorelSettings::instance()->setValue(TagLifeCurveKey, types);
    const QVariantMap truncated = truncations();
    if (!truncated.isEmpty())
        SorelSettings::instance()->setValue(TagLifeTruncationKey, truncated);
}

void TagLifeWidgetModel::restoreFromSettings()
{
    setCurveTypes(storedMap(TagLifeCurveKey));
    setTruncations(storedMap(TagLifeTruncationKey));
}

bool TagLifeWidgetModel::isModified() const
{
    return !covers(curveTypes(), storedMap(TagLifeCurveKey)) ||
           !covers(truncations(), storedMap(TagLifeTruncationKey));
}

void TagLifeWidgetModel::clear()
{
    beginResetModel();
    // The functions handed out belong to the curves deleted here.
    survivalFunctions_.clear();
    curveSets_.clear();
    rows_.clear();
    endResetModel();
}

void TagLifeWidgetModel::reload()
{
    // Edits not yet applied become the applied choices here; otherwise they would be lost with the
    // sets deleted below.
    saveToSettings();
    beginResetModel();
    survivalFunctions_.clear();
    curveSets_.clear();
    rows_.clear();
    TagLifeDataController data;
    const QMap<int, QString> names = TagLifeDatasetsController().names();
    int row = 0;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        // QMap iterates in ascending key order, so ids 3 and 7 become rows 0 and 1.
        rows_[row++] = it.key();
        auto set = std::make_unique<TagLifeCurveSet>(it.key(), it.value());
        set->computePercents(data.failureTimes(it.key()));
        curveSets_[it.key()] = std::move(set);
    }
    // Runs before the reset ends, so that views reading the model again find the restored choices
    // and not the defaults of new sets.
    restoreFromSettings();
    endResetModel();
    // With {"1": 2, "4": 1} stored and dataset 4 gone, this leaves {"1": 2}. If no dataset
    // remains, nothing is written and the old maps stay.
    saveToSettings();
    emit modelChanged();
}

const std::map<int, const SurvivalFunction*>& TagLifeWidgetModel::survivalFunctions()
{
    if (!onGuiThread())
        return survivalFunctions_;
    if (isModified()) {
        restoreFromSettings();
        emit modelChanged();
    }
    survivalFunctions_.clear();
    const QMap<int, QString> names = TagLifeDatasetsController().names();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        TagLifeCurveSet* set = curveSet(it.key());
        if (!set || set->curveType() == NoCurve)
            continue;
        // Curves drawn for an edit the user discarded are not the applied choice.
        if (!set->curvesAreCurrent() && !set->buildModelCurves())
            continue;
        survivalFunctions_[it.key()] = set->curveAt(0)->survivalFunction();
    }
    // The result refers to the member itself, so a later call, clear() or reload() changes the map
    // a caller still holds.
    return survivalFunctions_;
}

} // namespace sorel
