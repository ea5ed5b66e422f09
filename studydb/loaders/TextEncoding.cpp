/*
 * Decides whether a line is UTF-8 and, if not, converts it byte by byte. The check walks the line
 * one sequence at a time and stops at the first malformed one. The conversion starts with that
 * check, so it can be called on a line that is already UTF-8, and calling it twice changes nothing
 * more.
 */
#include "studydb/loaders/TextEncoding.h"

namespace textEncoding {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the others are those of Latin-1.
const char16_t windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Continuation bytes have the top two bits 10, which is the range 0x80 to 0xBF.
bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Handles codes of up to 16 bits, so three bytes are the longest form. For example 0xE9 becomes
// 0xC3 0xA9, and 0x20AC becomes 0xE2 0x82 0xAC.
void appendUtf8(std::string& out, char16_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

bool isValidUtf8(const std::string& bytes)
{
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        // The range allowed for the second byte; some lead bytes narrow it below, which is why
        // that byte is tested apart from the later ones.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0; // overlong
            if (c == 0xED)
                high = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90; // overlong
            if (c == 0xF4)
                high = 0x8F; // above U+10FFFF
        } else {
            // Reached by a stray continuation byte, by 0xC0 and 0xC1, which could only start
            // overlong forms, and by bytes above 0xF4.
            return false;
        }
        // Must come before the reads below: a sequence cut off by the end of the line is
        // malformed, and its missing bytes must not be read.
        if (i + length > n)
            return false;
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        if (second < low || second > high)
            return false;
        for (size_t k = 2; k < length; ++k) {
            if (!isContinuation(static_cast<unsigned char>(bytes[i + k])))
                return false;
        }
        i += length;
    }
    return true;
}

void toUtf8(std::string& line)
{
    if (isValidUtf8(line))
        return;
    std::string converted;
    converted.reserve(line.size() * 2);
    for (const char byte : line) {
        // Plain char may be signed, in which case bytes from 0x80 up would compare as negative and
        // index the table wrongly.
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80)
            converted += byte;
        else if (c < 0xA0)
            appendUtf8(converted, windows1252High[c - 0x80]);
        else
            appendUtf8(converted, c);
    }
    line.swap(converted);
}

} // namespace textEncoding
