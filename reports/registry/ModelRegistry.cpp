#include "reports/registry/ModelRegistry.h"

#include "reports/registry/OutputKinds.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <map>
#include <mutex>

namespace sorel {
namespace ModelRegistry {

namespace {

struct State {
    std::recursive_mutex mutex;
    std::map<int, QAbstractItemModel*> models;
    std::map<int, Creator> creators;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void registerCreator(int kind, Creator creator)
{
    if (kind < 0 || kind >= ModelKindCount)
        return;
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.creators[kind] = std::move(creator);
}

QAbstractItemModel* get(int kind, bool create)
{
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto found = s.models.find(kind);
    if (found != s.models.end())
        return found->second;
    return create ? ModelRegistry::create(kind) : nullptr;
}

QAbstractItemModel* create(int kind)
{
    SorelSettings* settings = SorelSettings::instance();
    // The dataset setting lives in the study database; without one there is no dataset.
    const QVariant dataset = settings->value(CurrentDatsetKey);
    const int datasetId = dataset.isValid() ? dataset.toInt() : -1;
    const bool usingVirtualRelease = settings->value(UsingVirtualReleaseKey).toBool();

    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto found = s.models.find(kind);
    if (found != s.models.end())
        return found->second;
    auto creator = s.creators.find(kind);
    if (creator == s.creators.end() || !creator->second)
        return nullptr;
    QAbstractItemModel* model = creator->second(datasetId, usingVirtualRelease);
    if (model)
        s.models[kind] = model;
    return model;
}

void clear()
{
    State& s = state();
    std::map<int, QAbstractItemModel*> models;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        models.swap(s.models);
    }
    for (auto& entry : models)
        delete entry.second;
}

} // namespace ModelRegistry
} // namespace sorel
