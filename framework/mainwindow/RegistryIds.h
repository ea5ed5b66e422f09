#pragma once

#include <type_traits>

namespace zor {

// Who numbered an id: the base window for its standard menus, actions and docks, or the
// application built on it (every sub-window id is the application's). Equal numbers of the two
// owners are different ids.
enum class IdOwner { Base, Application };

// The registries of the main window. Each is keyed by an id type of its own, so an id of one is
// refused by another at compile time.
struct MenuRegistry;
struct ActionRegistry;
struct DockRegistry;
struct NavItemRegistry;
struct SubWindowRegistry;

// Declares an id enum as the ids one owner gives in one registry: specialise RegistryIdTraits for
// the enum, deriving from RegistryIdOf. Enums without it are no registry's ids.
template <class Registry, IdOwner Owner> struct RegistryIdOf {
    using RegistryType = Registry;
    static constexpr IdOwner owner = Owner;
};
template <class Id> struct RegistryIdTraits {
};

// An id in one registry: its owner and the number the owner gave. Made from a declared id enum;
// application(n) names an application's number held as a plain int (in a map or a loop).
template <class Registry> class RegistryKey {
public:
    template <class Id, class Traits = RegistryIdTraits<Id>,
              std::enable_if_t<std::is_same_v<typename Traits::RegistryType, Registry>, int> = 0>
    constexpr RegistryKey(Id id) : owner_(Traits::owner), value_(static_cast<int>(id))
    {
    }

    static constexpr RegistryKey application(int value)
    {
        return RegistryKey(IdOwner::Application, value);
    }

    constexpr IdOwner owner() const { return owner_; }
    constexpr int value() const { return value_; }

    friend constexpr bool operator==(RegistryKey a, RegistryKey b)
    {
        return a.owner_ == b.owner_ && a.value_ == b.value_;
    }
    friend constexpr bool operator!=(RegistryKey a, RegistryKey b) { return !(a == b); }
    friend constexpr bool operator<(RegistryKey a, RegistryKey b)
    {
        return a.owner_ != b.owner_ ? a.owner_ < b.owner_ : a.value_ < b.value_;
    }

private:
    constexpr RegistryKey(IdOwner owner, int value) : owner_(owner), value_(value) {}

    IdOwner owner_;
    int value_;
};

using MenuKey = RegistryKey<MenuRegistry>;
using ActionKey = RegistryKey<ActionRegistry>;
using DockKey = RegistryKey<DockRegistry>;
using NavItemKey = RegistryKey<NavItemRegistry>;
using SubWindowKey = RegistryKey<SubWindowRegistry>;

} // namespace zor
