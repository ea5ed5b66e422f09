#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace sorel {

// The map from a kind to its one cached object and the creators of the kinds, behind one lock,
// shared by the model, report and plot registries. It never deletes: each registry decides who
// owns what it hands out.
template <class Object, class... CreatorArgs>
class KindRegistry {
public:
    using Creator = std::function<Object*(CreatorArgs...)>;

    explicit KindRegistry(int kindCount) : kindCount_(kindCount) {}

    // Replaces the creator of a kind inside the table; other kinds are ignored.
    void registerCreator(int kind, Creator creator)
    {
        if (kind < 0 || kind >= kindCount_)
            return;
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        creators_[kind] = std::move(creator);
    }

    // The cached object, or null.
    Object* cached(int kind) const
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        auto found = objects_.find(kind);
        return found == objects_.end() ? nullptr : found->second;
    }

    // The cached object, or a new one from the kind's creator, set up by setUp and stored;
    // null (and nothing stored) for a kind without a creator or a creator that gives none.
    template <class SetUp>
    Object* getOrCreate(int kind, SetUp setUp, CreatorArgs... args)
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        auto found = objects_.find(kind);
        if (found != objects_.end())
            return found->second;
        auto creator = creators_.find(kind);
        if (creator == creators_.end() || !creator->second)
            return nullptr;
        Object* object = creator->second(args...);
        if (!object)
            return nullptr;
        setUp(object);
        objects_[kind] = object;
        return object;
    }

    // Takes the kind's object out of the map and returns it (null when none).
    Object* take(int kind)
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        auto found = objects_.find(kind);
        if (found == objects_.end())
            return nullptr;
        Object* object = found->second;
        objects_.erase(found);
        return object;
    }

    // Empties the map and returns what it held.
    std::map<int, Object*> takeAll()
    {
        std::map<int, Object*> all;
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        all.swap(objects_);
        return all;
    }

private:
    const int kindCount_;
    mutable std::recursive_mutex mutex_;
    std::map<int, Object*> objects_;
    std::map<int, Creator> creators_;
};

} // namespace sorel
