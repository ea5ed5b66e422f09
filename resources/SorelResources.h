#pragma once

namespace sorel {

// Registers the program's own images (":/images/sorel.png", ":/images/splash_screen.png").
// They live in a static library, so nothing pulls them in unless referenced. Safe to call any
// number of times.
void initImageResources();

} // namespace sorel
