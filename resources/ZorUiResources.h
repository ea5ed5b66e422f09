#pragma once

namespace zor {

// Registers the framework's embedded images (":/zorui/..."). The resources
// live in a static library, so nothing would pull them in unless referenced.
// Safe to call any number of times.
void initUiResources();

} // namespace zor
