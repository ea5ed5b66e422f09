/*
 * Brings cached panel models up to date through a table from model kind to reload function. A
 * lookup that never creates a model comes first, then the matching entry casts the model to its
 * class and hands it the new inputs. Resetting the constraints takes a separate path: it empties
 * the stored settings and lets the models read them again.
 */
#include "app/window/ModelReload.h"

#include "estimation/estimates/CjsClosedFormEstimates.h"
#include "estimation/jobs/DataMgr.h"
#include "panels/models/AttributeGroupSelectionTableModel.h"
#include "panels/models/AttributesController.h"
#include "panels/models/CommonParamTableModel.h"
#include "panels/models/ConstrainTableModel.h"
#include "panels/models/ReleaseSiteMappingModel.h"
#include "panels/models/SiteSelectionTableModel.h"
#include "panels/models/TagLifeGroupMappingModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

namespace sorel {

namespace {

// What every reload reads first.
struct ReloadInputs {
    int dataset;
    const DataMgr* dataMgr;
};

// The plain case, for models that need the dataset alone. The cast gives null for a model of
// another class, which is then left unchanged.
template <class Model> void setDataset(QAbstractItemModel* cached, const ReloadInputs& inputs)
{
    if (auto* model = qobject_cast<Model*>(cached))
        model->setDatasetId(inputs.dataset);
}

void setDatasetAndAttribute(QAbstractItemModel* cached, const ReloadInputs& inputs)
{
    if (auto* groups = qobject_cast<AttributeGroupSelectionTableModel*>(cached)) {
        groups->setDatasetId(inputs.dataset);
        // The attribute is read from the settings at each reload, so the model takes the one
        // stored at that moment.
        groups->setAttributeId(SorelSettings::instance()->value(SelectedAttributeKey).toInt());
    }
}

void setDatasetAndEstimates(QAbstractItemModel* cached, const ReloadInputs& inputs)
{
    if (auto* constraints = qobject_cast<ConstrainTableModel*>(cached)) {
        constraints->setDatasetId(inputs.dataset);
        // Without a data manager the model is given null, so it does not keep the estimates of an
        // earlier reload.
        constraints->setEstimates(inputs.dataMgr ? inputs.dataMgr->cjsEstimates() : nullptr);
    }
}

// The reload of each model kind; the output selections and the tag-life curves are not
// reloaded for a dataset.
const struct {
    int kind;
    // One signature for all entries, so that the template's instances and the plain functions fit
    // the same table; a model needing another input gets it through ReloadInputs.
    void (*reload)(QAbstractItemModel* cached, const ReloadInputs& inputs);
} reloads[] = {
    {AttributesModelKind, setDataset<AttributesController>},
    {AttributeGroupSelectionModelKind, setDatasetAndAttribute},
    {CommonParamModelKind, setDataset<CommonParamTableModel>},
    {ConstrainCaptureModelKind, setDatasetAndEstimates},
    {ConstrainSurvivalModelKind, setDatasetAndEstimates},
    {MultiRunAttributeGroupSelectionModelKind, setDatasetAndAttribute},
    {ReleaseSiteMappingModelKind, setDataset<ReleaseSiteMappingModel>},
    {SiteSelectionModelKind, setDataset<SiteSelectionTableModel>},
    {TagLifeGroupMappingModelKind, setDataset<TagLifeGroupMappingModel>},
};

} // namespace

void reloadModel(int kind, int dataset, const DataMgr* dataMgr)
{
    // With GiveNull a model that was not built yet stays unbuilt.
    QAbstractItemModel* cached = ModelRegistry::get(kind, IfMissing::GiveNull);
    if (!cached)
        return;
    const ReloadInputs inputs{dataset, dataMgr};
    // Each kind is listed once, so at most one entry runs, and a kind that is not listed passes
    // through without effect.
    for (const auto& entry : reloads)
        if (entry.kind == kind)
            entry.reload(cached, inputs);
}

void resetConstraintSettings()
{
    for (int kind : {ConstrainCaptureModelKind, ConstrainSurvivalModelKind}) {
        auto* constraints = ModelRegistry::get<ConstrainTableModel>(kind, IfMissing::GiveNull);
        if (!constraints)
            continue;
        // The removal must come before the sync: the other way round, the model would read the old
        // constraints back. The key comes from the model, so capture and survival are handled by
        // the same code.
        SorelSettings::instance()->remove(constraints->settingsKey());
        constraints->syncWithSettings();
    }
}

} // namespace sorel
