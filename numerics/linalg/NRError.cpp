#include "numerics/linalg/NRError.h"

#include <mutex>
#include <set>

namespace NR3 {

const char* NRError::keepText(const std::string& text)
{
    // Set nodes never move, so every c_str() handed out stays valid. The set is deliberately never
    // destroyed: an error caught late in shut-down still points to live text. Errors may be raised
    // on several worker threads at once.
    static std::mutex mutex;
    static auto* texts = new std::set<std::string>;
    std::lock_guard<std::mutex> lock(mutex);
    return texts->insert(text).first->c_str();
}

} // namespace NR3
