#pragma once

#include <string>

// Input files come as UTF-8, or as Windows-1252 from older tools. A line is taken as UTF-8
// when it is valid UTF-8; otherwise its bytes are read as Windows-1252, so that names that
// differ in such a byte stay distinct.
namespace textEncoding {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF).
bool isValidUtf8(const std::string& bytes);

// Rewrites a line that is not valid UTF-8 from Windows-1252 into UTF-8; a valid line stays as
// it is. The five bytes Windows-1252 leaves undefined become the control characters of the
// same value, as Windows reads them.
void toUtf8(std::string& line);

} // namespace textEncoding
