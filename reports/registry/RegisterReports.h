#pragma once

namespace sorel {

// Registers how the report registry builds each report kind of this library. Callable more
// than once; the application calls it at start-up and tests before using the registry.
void registerReports();

} // namespace sorel
