/*
 * Describes the data-file loads as a table, so that the code starting a load needs no case for
 * each kind. A run type is looked up once; the entry found then supplies the texts, the folder
 * settings, the function that makes the loader and the RunHost method for the end.
 */
#include "app/window/LoadKinds.h"

#include "app/window/CaptureHistoryLoadJob.h"
#include "app/window/RunHost.h"
#include "studydb/loaders/AttributeGroupDataLoader.h"
#include "studydb/loaders/DataLoader.h"
#include "studydb/loaders/TagLifeDataLoader.h"
#include "studydb/settings/SettingKey.h"

namespace sorel {

zor::ThreadRunnable* LoadObjects::job() const
{
    // The struct keeps ownership: the pointer returned is good only as long as these objects live.
    if (wrapper)
        return wrapper.get();
    return loader.get();
}

namespace {

LoadObjects makeAttributeGroupLoad(const LoadFile& file, zor::ThreadRunner* runner)
{
    auto loader = std::make_unique<AttributeGroupDataLoader>(runner);
    loader->setDatasetId(file.dataset);
    loader->setFile(file.name, file.path);
    return {std::move(loader), nullptr};
}

// The capture-history loader runs inside the job that writes the new dataset's set-up.
LoadObjects makeCaptureHistoryLoad(const LoadFile& file, zor::ThreadRunner* runner)
{
    auto loader = std::make_unique<DataLoader>(runner);
    loader->setFile(file.name, file.path);
    // The job keeps a bare pointer to the loader. Moving the unique_ptr below leaves the loader at
    // its address, and since wrapper is declared after loader in LoadObjects, the job is destroyed
    // before it.
    auto job = std::make_unique<CaptureHistoryLoadJob>(loader.get(), file.design, runner);
    return {std::move(loader), std::move(job)};
}

LoadObjects makeTagLifeLoad(const LoadFile& file, zor::ThreadRunner* runner)
{
    auto loader = std::make_unique<TagLifeDataLoader>(runner);
    loader->setFile(file.name, file.path);
    return {std::move(loader), nullptr};
}

// The tag-life entry has the two folder settings exchanged: its file dialog tries
// PrevTagLifeFileKey first, the other two try PrevFileKey first.
const LoadKind Loads[] = {
    {RunType::AttributeGroupLoad, "Loading attribute grouping file...", PrevFileKey,
     PrevTagLifeFileKey, "Attribute groups load canceled.", makeAttributeGroupLoad,
     &RunHost::onAttributeGroupsLoaded},
    {RunType::CaptureHistoryLoad, "Loading data file...", PrevFileKey, PrevTagLifeFileKey,
     "Load canceled.", makeCaptureHistoryLoad, &RunHost::onDataLoaded},
    {RunType::TagLifeLoad, "Loading tag life data...", PrevTagLifeFileKey, PrevFileKey,
     "Load canceled.", makeTagLifeLoad, &RunHost::onTagLifeDataLoaded},
};

} // namespace

const LoadKind* loadKind(RunType runType)
{
    for (const LoadKind& load : Loads)
        if (load.runType == runType)
            return &load;
    // Reached for run types without a table entry, so callers must check for null.
    return nullptr;
}

} // namespace sorel
