#pragma once

#include "reports/registry/RegistryChoices.h"

#include <QAbstractItemModel>

#include <functional>

namespace sorel {

// The process-wide cache of the study set-up's table and tree models, one per ModelKind,
// created on the first request that asks for it and owned until clear(). The libraries that
// define the models register how each kind is built; a kind without a creator never gets a
// model. Lookup and creation are locked, but models shown by views must be created on the GUI
// thread: the window creates the kinds workers read before it starts them.
namespace ModelRegistry {

// Builds a kind's model for the current dataset (-1 when none) and the using_virtual_release
// setting, both read when the model is created.
using Creator = std::function<QAbstractItemModel*(int datasetId, bool usingVirtualRelease)>;

// Replaces the creator of a kind (0 to 11); other kinds are ignored.
void registerCreator(int kind, Creator creator);

// The cached model of the kind; when none is cached, create(kind) or null as ifMissing says.
QAbstractItemModel* get(int kind, IfMissing ifMissing);
// The cached model, or a new one stored under the kind; null for a kind without a creator.
QAbstractItemModel* create(int kind);
// Deletes every cached model and empties the cache. Creators stay registered.
void clear();

// get() cast to the model's class; null when the cached model is of another class.
template <class Model> Model* get(int kind, IfMissing ifMissing)
{
    return dynamic_cast<Model*>(get(kind, ifMissing));
}

} // namespace ModelRegistry
} // namespace sorel
