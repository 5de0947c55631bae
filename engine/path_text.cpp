/*
 * Joins up to three texts into a fixed path buffer, refusing any result that would not fit; the
 * two-part join and the copy both go through the three-part join with empty texts.
 */
#include "engine/path_text.h"

#include <cstring>

bool JoinPath(char (&out)[kPathBufferSize], const char* a, const char* b, const char* c)
{
    std::size_t la = std::strlen(a), lb = std::strlen(b), lc = std::strlen(c);
    // ">=" keeps room for the closing zero: lengths 100 + 100 + 60 = 260 are refused.
    if (la + lb + lc >= kPathBufferSize) return false;
    char joined[kPathBufferSize] = {};
    std::memcpy(joined, a, la);
    std::memcpy(joined + la, b, lb);
    std::memcpy(joined + la + lb, c, lc);
    // The whole zero-filled buffer is copied, so everything behind the text is cleared.
    std::memcpy(out, joined, sizeof joined);
    return true;
}

bool JoinPath(char (&out)[kPathBufferSize], const char* a, const char* b) { return JoinPath(out, a, b, ""); }

bool CopyPath(char (&out)[kPathBufferSize], const char* text) { return JoinPath(out, text, "", ""); }
