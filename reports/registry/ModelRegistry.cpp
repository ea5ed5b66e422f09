/*
 * Keeps one function-local table of models and passes every call to it. A lookup first tries the
 * cache, and only a miss reads the dataset and settings that a creator needs.
 */
#include "reports/registry/ModelRegistry.h"

#include "reports/registry/KindRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

namespace sorel {
namespace ModelRegistry {

namespace {

KindRegistry<QAbstractItemModel, int, bool>& models()
{
    static KindRegistry<QAbstractItemModel, int, bool> registry(ModelKindCount);
    return registry;
}

} // namespace

void registerCreator(int kind, Creator creator)
{
    models().registerCreator(kind, std::move(creator));
}

QAbstractItemModel* get(int kind, IfMissing ifMissing)
{
    if (QAbstractItemModel* model = models().cached(kind))
        return model;
    // A miss here is not final: getOrCreate looks again under its lock, so two threads that both
    // miss still end up with the same model.
    return ifMissing == IfMissing::Create ? ModelRegistry::create(kind) : nullptr;
}

QAbstractItemModel* create(int kind)
{
    SorelSettings* settings = SorelSettings::instance();
    const int datasetId = currentDatasetId();
    const bool usingVirtualRelease = settings->value(UsingVirtualReleaseKey).toBool();
    return models().getOrCreate(kind, [](QAbstractItemModel*) {}, datasetId,
                                usingVirtualRelease);
}

void clear()
{
    // The map is emptied before the first delete, so a lookup made during a destructor finds
    // nothing rather than a dying model.
    for (auto& entry : models().takeAll())
        delete entry.second;
}

} // namespace ModelRegistry
} // namespace sorel
