#pragma once

#include "app/window/RunKinds.h"

#include <QString>

#include <memory>

class SorelProcessor;

namespace zor {
class ThreadRunnable;
class ThreadRunner;
} // namespace zor

namespace sorel {

class RunHost;

// The file a load reads and what its loader is given besides.
struct LoadFile {
    QString name;     // the file name without ".csv": the new dataset's, grouping's or tag-life
                      // dataset's name
    QString path;     // the chosen file
    int design = 0;   // the window's study design
    int dataset = -1; // the window's current dataset
};

// A load's objects: the loader, which answers for the load once it has run, and the job the
// runner runs, a job around the loader or, when wrapper is null, the loader itself.
struct LoadObjects {
    std::unique_ptr<SorelProcessor> loader;
    std::unique_ptr<zor::ThreadRunnable> wrapper;
    zor::ThreadRunnable* job() const;
};

// A data-file load of one kind (attribute groups, capture histories, tag-life data).
struct LoadKind {
    RunType runType;
    const char* label; // the progress dialog's
    // The settings of the folders the file dialog opens in, the first one that is set; the
    // chosen file's path is stored in the first.
    int firstFolder;
    int secondFolder;
    const char* canceledText; // the output line of a load that ended canceled or failed
    // Its loader and job, made anew on runner for file.
    LoadObjects (*makeLoad)(const LoadFile& file, zor::ThreadRunner* runner);
    // The window's step after a committed load.
    void (RunHost::*completed)();
};

// The load of the run type; null for a run type that is no load.
const LoadKind* loadKind(RunType runType);

} // namespace sorel
