#pragma once

namespace sorel {

// What a registry's get does when it holds no object of the kind.
enum class IfMissing {
    GiveNull, // only look: null
    Create,   // build the kind's object and keep it
};

// What a registry does with the objects it lets go.
enum class OnRemove {
    Forget, // someone else owns them (a panel, the window): leave them alive
    Delete, // delete them
};

} // namespace sorel
