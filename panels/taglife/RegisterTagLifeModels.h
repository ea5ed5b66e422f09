#pragma once

namespace sorel {

// Registers the tag-life list model (TagLifeWidgetModelKind) with the model registry. Callable more
// than once; part of the panel library's model registration.
void registerTagLifeModels();

} // namespace sorel
