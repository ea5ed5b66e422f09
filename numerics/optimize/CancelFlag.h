#pragma once

#include <atomic>

namespace zor {

// Whether the caller's cancel flag is set. Numerical code only reads the flag; another thread
// may set it at any time. A missing flag is never set.
inline bool isCanceled(const std::atomic<bool>* cancel)
{
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

} // namespace zor
