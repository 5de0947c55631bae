#include "engine/path_text.h"

#include <cstring>

bool JoinPath(char (&out)[kPathBufferSize], const char* a, const char* b, const char* c)
{
    std::size_t la = std::strlen(a), lb = std::strlen(b), lc = std::strlen(c);
    if (la + lb + lc >= kPathBufferSize) return false;
    char joined[kPathBufferSize] = {};
    std::memcpy(joined, a, la);
    std::memcpy(joined + la, b, lb);
    std::memcpy(joined + la + lb, c, lc);
    std::memcpy(out, joined, sizeof joined);
    return true;
}

bool JoinPath(char (&out)[kPathBufferSize], const char* a, const char* b) { return JoinPath(out, a, b, ""); }

bool CopyPath(char (&out)[kPathBufferSize], const char* text) { return JoinPath(out, text, "", ""); }

namespace {

// Characters up to and including the last separator; 0 when there is none.
std::size_t FolderPartLength(const char* path)
{
    std::size_t length = 0;
    for (std::size_t i = 0; path[i] != '\0'; ++i)
        if (path[i] == '/' || path[i] == '\\') length = i + 1;
    return length;
}

} // namespace

bool InSameFolder(const char* a, const char* b)
{
    std::size_t length = FolderPartLength(a);
    return length != 0 && FolderPartLength(b) == length && std::memcmp(a, b, length) == 0;
}
